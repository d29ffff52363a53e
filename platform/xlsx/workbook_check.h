#pragma once
// The whole-file check of a workbook handed to another program (the spreadsheet application
// of the XLS to XLSX conversion), which may quietly repair what this reader refuses and so
// save a workbook with rows missing.

#include <filesystem>

namespace tabulon::xlsx {

// Reads every part of the workbook as this reader would: the structure and every sheet, then
// every entry of the archive to its end (CRC-32 and size checked), XML parts (.xml, .rels)
// parsed for well-formedness. Throws XlsxError naming the file, the part and the cause of the
// first failure; returns when the reader accepts the whole file.
void verifyWorkbook(const std::filesystem::path& path);

}  // namespace tabulon::xlsx
