#pragma once
// Which inputs of the XLS to XLSX conversion may be handed to the spreadsheet application.

#include <string>

namespace tabulon {

// The name ends in ".xlsx", in any letter case.
bool hasXlsxExtension(const std::string& path);

// False for a file that the run treats as unopenable without asking the application: one that
// is no regular file (a FIFO or device would hold the application), an empty file (which some
// applications open as a blank workbook), and an .xlsx package that our own reader refuses
// (a wrong CRC, a damaged compressed stream, cut-off XML in any part), or any other name whose
// XLS workbook is damaged (its compound file or its record chain, xls_check.h), which an
// application may quietly repair and save with rows missing. A file that is no zip package at
// all (an old-format workbook under an .xlsx name, an encrypted workbook) and one that is no
// XLS workbook either (text or HTML under an .xls name) are left to the application.
bool isFitForTheApplication(const std::string& inputPath);

}  // namespace tabulon
