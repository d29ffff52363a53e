#pragma once
// The names of the CSV files that one workbook gives.

#include <string>
#include <string_view>

namespace tabulon {

// The workbook's file name with every lower-case ".xlsx" removed (one pass from the left, as
// a plain text replacement does): "a.xlsx.xlsx" gives "a", while "B.XLSX" stays as it is.
std::string workbookStem(std::string_view fileName);

// A sheet title made fit for a file name on Windows and Linux: each of \ / : * ? " < > | and
// every control character becomes "_", and a title of "." or ".." becomes "_" or "__", so that
// no title can name another folder.
std::string safeSheetTitle(std::string_view title);

// The CSV file name of a sheet: stem + "_" + safe title + ".csv" with the title, stem +
// ".csv" without.
std::string csvFileName(std::string_view stem, std::string_view sheetTitle, bool withSheetTitle);

}  // namespace tabulon
