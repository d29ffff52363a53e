#pragma once
// Which inputs of the XLS to XLSX conversion may be handed to the spreadsheet application.

#include <filesystem>
#include <optional>
#include <string>

namespace tabulon {

// The name ends in ".xlsx", in any letter case.
bool hasXlsxExtension(const std::filesystem::path& path);

// Why the run treats a file as unopenable without asking the application, or nothing for a file
// it may hand over: a file that is no regular file (a FIFO or device would hold the
// application), an empty file (which some applications open as a blank workbook), a workbook
// that our reader finds encrypted, whatever its name (kPasswordProtected: the application would
// show its password box, which nobody can answer), an .xlsx package that our own reader refuses
// (a wrong CRC, a damaged compressed stream, cut-off XML in any part, entries that share bytes,
// a cell beyond XFD), and any other name whose XLS workbook is damaged (its compound file or its
// record chain, xls_check.h), which an application may quietly repair and save with rows
// missing. A file that is no zip package at all (an old-format workbook under an .xlsx name) and
// one that is no XLS workbook either (text or HTML under an .xls name) are left to the
// application. The cause is "" where the question says enough, else the reader's words.
std::optional<std::string> refusalOfInput(const std::filesystem::path& inputPath);

}  // namespace tabulon
