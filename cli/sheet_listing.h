#pragma once
// xlsx2csv --list-sheets: the sheets of one workbook, one line each, tab-separated, as a user
// needs them before choosing --sheet-number or --sheet-name:
//   1	Data	visible
//   -	Chart1	visible
//   2	Old	hidden
// The number is the one --sheet-number takes ("-" for a chart, dialog or macro sheet, which is
// never converted); the name has its control characters escaped, so that a line stays a line.

#include <string>
#include <vector>

#include "workbook.h"

namespace tabulon::cli {

std::string sheetListing(const std::vector<xlsx::SheetInfo>& sheets);

// Prints the listing of the workbook at `path` (UTF-8) on stdout and returns 0; a workbook
// that cannot be read is named on stderr with the cause, and gives 1.
int listSheets(const std::string& path);

}  // namespace tabulon::cli
