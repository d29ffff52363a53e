#pragma once
// A workbook of one sheet of text cells, written row by row in constant memory
// (text_workbook_package.h). The workbook is built under a unique temporary name in
// the target's folder (output_file.h) and takes the target's name only once it has been saved
// whole; a workbook that is not saved leaves nothing behind.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/cell_grid.h"
#include "output_file.h"
#include "text_workbook_package.h"

namespace tabulon::workbook {

// A text that does not fit a sheet. row and column count from 1 (column 0 for a whole row).
struct SheetLimitError : std::runtime_error {
    enum class Limit { Rows, Columns, CellCharacters };
    SheetLimitError(Limit which, std::uint64_t rowNumber, std::size_t columnNumber);
    Limit limit;
    std::uint64_t row;
    std::size_t column;
};

// The workbook could not be created or saved; cause says why (the system's text where it gave
// one), fault its kind where the system told it.
struct WorkbookSaveError : std::runtime_error {
    WorkbookSaveError(std::string targetPath, std::string failure,
                      output::WriteFault kind = output::WriteFault::Other);
    std::string path;
    std::string cause;
    output::WriteFault fault;
};

class TextSheetWriter {
  public:
    // sheetTitle empty: the writer's default title "Sheet1". `threads`: how many threads may
    // deflate the sheet at once. Throws WorkbookSaveError when the workbook cannot be started or
    // Excel would refuse the title (sheet_title.h).
    TextSheetWriter(const std::filesystem::path& target, const std::string& sheetTitle,
                    std::size_t threads = 4);
    ~TextSheetWriter();
    TextSheetWriter(const TextSheetWriter&) = delete;
    TextSheetWriter& operator=(const TextSheetWriter&) = delete;

    // Appends the next row, one text cell per field (UTF-8); no fields gives an empty row.
    // Throws SheetLimitError.
    void appendRow(std::span<const std::string_view> cells);

    // Saves the workbook whole and gives it the target's name, replacing a file of that
    // name. Throws WorkbookSaveError; the temporary file is gone either way.
    void save();

    // Saves the workbook whole under its temporary name, for the caller to put in place under
    // the target's name or another in its folder. Throws WorkbookSaveError; nothing is left
    // after a failure.
    output::FinishedOutput finish();

  private:
    void discard() noexcept;

    std::filesystem::path target_;
    std::optional<output::OutputFile> file_;
    std::optional<TextWorkbookPackage> package_;
    std::uint64_t rows_ = 0;
    std::string escaped_;
};

}  // namespace tabulon::workbook
