#pragma once
// Writes the areas of one sheet to its CSV file, streaming rows from the reader to the writer.

#include <filesystem>
#include <string>
#include <vector>

#include "cell_text.h"
#include "run_host.h"
#include "workbook.h"

namespace tabulon {

struct SheetToCsv {
    xlsx::Workbook& book;
    std::size_t sheet;
    const std::string& workbookPath;  // for messages
    const std::filesystem::path& outputPath;
    const std::string& encoding;
    // The run's area texts; null to write the sheet's used range.
    const std::vector<std::string>* areaTexts;
    DateSystem dates;
    RowCounter* rows = nullptr;  // counts the records written, when set
};

// Creates (or empties) the output file, evaluates the areas and writes their rows. Throws
// RunFailure with the box to show: "保存失败,字符编码有误或文件被占用!" when the file cannot be
// opened, the two messages of a rejected area (the file then stays empty), and a box naming the
// workbook, the sheet and where known the cell and the character for every other failure (the
// records written before it remain).
void writeSheetCsv(const SheetToCsv& job);

}  // namespace tabulon
