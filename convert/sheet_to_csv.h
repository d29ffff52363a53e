#pragma once
// Writes the areas of one sheet to its CSV file, streaming rows from the reader to the writer.

#include <filesystem>
#include <string>
#include <vector>

#include "cell_text.h"
#include "output_file.h"
#include "run_host.h"
#include "workbook.h"

namespace tabulon {

// Beyond four scanning threads one sheet converts no faster (measured on the 200k x 10 sheet).
inline constexpr std::size_t kMostSheetThreads = 4;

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
    // The threads the sheet may keep busy (the run's share of the cores for this file); a large
    // sheet is scanned on at most kMostSheetThreads of them, and 1 reads it on the calling
    // thread alone.
    std::size_t threads = 1;
};

// Evaluates the areas and writes their rows into the output file, which is whole or absent: it
// is returned whole under its temporary name, to take its name with commitSheetCsv, and no
// failure leaves anything behind.
// Throws RunFailure with the box to show: "保存失败,字符编码有误或文件被占用!" with the cause on
// a line of its own when the file cannot be created, the two messages of a rejected area, and a
// box naming the workbook, the sheet and where known the cell and the character for every other
// failure.
output::FinishedOutput writeSheetCsv(const SheetToCsv& job);

// Gives a finished CSV file the name `target` (in the folder it was written for). Throws
// RunFailure "保存失败,字符编码有误或文件被占用!" with the cause when the rename fails.
void commitSheetCsv(output::FinishedOutput& file, const std::filesystem::path& target);

}  // namespace tabulon
