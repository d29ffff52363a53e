#pragma once
// Reads back the workbooks that the tests produce: the first sheet's cell texts by row and
// column (missing cells as empty texts, _xHHHH_ escapes undone) and the sheet titles.

#include <filesystem>
#include <string>
#include <vector>

namespace tabulon::testdoubles {

using Rows = std::vector<std::vector<std::string>>;

struct WorkbookContents {
    std::vector<std::string> sheetTitles;
    Rows rows;  // of the first sheet, up to its last non-empty cell of each row
};

// Throws std::runtime_error when the file is not a readable workbook or any of its XML parts
// (checked by expat, independently of the program's own reader) is not well-formed.
WorkbookContents readWorkbook(const std::filesystem::path& path);

}  // namespace tabulon::testdoubles
