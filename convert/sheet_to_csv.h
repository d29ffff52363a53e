#pragma once
// Writes the areas of one sheet to its CSV file, streaming rows from the reader to the writer.

#include <filesystem>
#include <string>
#include <vector>

#include "cell_text.h"
#include "run_host.h"
#include "workbook.h"

namespace tabulon {

// The threads one sheet is scanned on when the caller gives no number: a few, at most the
// cores the machine has.
std::size_t defaultSheetThreads();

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
    // Threads that scan a large sheet at once; 1 reads it on the calling thread alone.
    std::size_t threads = defaultSheetThreads();
};

// Evaluates the areas and writes their rows into the output file, which is whole or absent: it
// takes its name only once every record is written, and no failure leaves anything under it.
// Throws RunFailure with the box to show: "保存失败,字符编码有误或文件被占用!" with the cause on
// a line of its own when the file cannot be created, the two messages of a rejected area, and a
// box naming the workbook, the sheet and where known the cell and the character for every other
// failure.
void writeSheetCsv(const SheetToCsv& job);

}  // namespace tabulon
