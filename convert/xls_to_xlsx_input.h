#pragma once
// Which inputs of the XLS to XLSX conversion may be handed to the spreadsheet application.

#include <optional>
#include <string>

namespace tabulon {

// The name ends in ".xlsx", in any letter case.
bool hasXlsxExtension(const std::string& path);

// Why the run treats a file as unopenable without asking the application; none for a file it
// may hand over. Unfit are a file that is no regular file (a FIFO or device would hold the
// application) and an empty file (which some applications open as a blank workbook), both with
// an empty cause, and an .xlsx package that our own reader refuses (a wrong CRC, a damaged
// compressed stream, cut-off XML in any part, entries that share bytes, a cell beyond XFD),
// which an application may quietly repair and save with cells missing: the cause is the
// reader's, naming the file, the part and the cell where known. A file that is no zip package
// at all (an old-format workbook under an .xlsx name, an encrypted workbook) is left to the
// application.
std::optional<std::string> whyUnfitForTheApplication(const std::string& inputPath);

}  // namespace tabulon
