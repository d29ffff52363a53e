/*
 * Takes rows of text cells to a finished one-sheet workbook, standing between the caller, the
 * package that forms the content and the output file that holds the temporary. The constructor
 * checks the title, creates the temporary and opens the package on it; each row is then checked
 * against the sheet's limits, escaped and passed on. finish() ends the package before the output
 * file, and save() adds the move to the target's name. Failures from below are rethrown as
 * WorkbookSaveError with the target's path. No row may follow finish() or save(), since package_
 * is empty from then on.
 */
#include "text_sheet_writer.h"

#include "package_file.h"
#include "path_text.h"
#include "sheet_title.h"
#include "writer_cell_text.h"

namespace tabulon::workbook {

namespace {

// The title a sheet gets when none is fixed, as Excel names a new workbook's first sheet.
constexpr const char* kDefaultSheetTitle = "Sheet1";

// column matters only for the CellCharacters text; the callers pass 0 for the other two limits.
std::string limitText(SheetLimitError::Limit limit, std::uint64_t row, std::size_t column) {
    switch (limit) {
        case SheetLimitError::Limit::Rows:
            return "more than " + std::to_string(kMaxRows) + " rows (row " + std::to_string(row) +
                   ")";
        case SheetLimitError::Limit::Columns:
            return "more than " + std::to_string(kMaxColumns) + " columns in row " +
                   std::to_string(row);
        case SheetLimitError::Limit::CellCharacters:
            break;
    }
    return "more than " + std::to_string(kMaxCellCharacters) + " characters in row " +
           std::to_string(row) + ", column " + std::to_string(column);
}

// The kind of a failed write to the package, where the system told it.
output::WriteFault faultOf(const std::runtime_error& error) {
    // Only a PackageFileError carries an errno. Another runtime_error, such as a failed deflate,
    // has no system cause to classify and counts as Other.
    const auto* file = dynamic_cast<const PackageFileError*>(&error);
    if (file == nullptr || file->systemError == 0) return output::WriteFault::Other;
    return output::failureOfErrno(file->systemError).fault;
}

}  // namespace

SheetLimitError::SheetLimitError(Limit which, std::uint64_t rowNumber, std::size_t columnNumber)
    : std::runtime_error(limitText(which, rowNumber, columnNumber)),
      limit(which),
      row(rowNumber),
      column(columnNumber) {}

// The base class is initialised before the members, so the message is put together while both
// strings are still whole; only then are they moved from.
WorkbookSaveError::WorkbookSaveError(std::string targetPath, std::string failure,
                                     output::WriteFault kind)
    : std::runtime_error(targetPath + ": " + failure),
      path(std::move(targetPath)),
      cause(std::move(failure)),
      fault(kind) {}

TextSheetWriter::TextSheetWriter(const std::filesystem::path& target, const std::string& sheetTitle,
                                 std::size_t threads)
    : target_(target) {
    // Checked before file_ exists, so a refused title creates nothing on disk.
    if (std::optional<SheetTitleProblem> problem = sheetTitleProblem(sheetTitle)) {
        throw WorkbookSaveError(files::utf8FromPath(target_), std::string("sheet title refused (") +
                                                                  sheetTitleProblemText(*problem) +
                                                                  "): " + sheetTitle);
    }
    try {
        file_.emplace(target_);
    } catch (const output::OutputError& e) {
        throw WorkbookSaveError(files::utf8FromPath(target_), e.systemMessage(), e.fault());
    }
    try {
        // The package is written into the temporary that file_ created (it opens it by name).
        package_.emplace(file_->pathForWriter(),
                         sheetTitle.empty() ? kDefaultSheetTitle : sheetTitle, threads);
    } catch (const std::runtime_error& e) {
        // The destructor does not run for a constructor that throws, so the package and the
        // temporary are given up here.
        discard();
        throw WorkbookSaveError(files::utf8FromPath(target_), e.what(), faultOf(e));
    }
}

TextSheetWriter::~TextSheetWriter() { discard(); }

// Cells go to the package one at a time, so when one of them throws, those before it are already
// in the sheet and rows_ has not moved. A row that failed must not be given again.
void TextSheetWriter::appendRow(std::span<const std::string_view> cells) {
    if (rows_ == kMaxRows) throw SheetLimitError(SheetLimitError::Limit::Rows, rows_ + 1, 0);
    if (cells.size() > kMaxColumns) {
        throw SheetLimitError(SheetLimitError::Limit::Columns, rows_ + 1, 0);
    }
    for (std::size_t column = 0; column < cells.size(); ++column) {
        std::string_view cell = cells[column];
        // An empty field writes no element but still uses up its column: in the first row, the
        // fields "" and "x" give only cell B1.
        if (cell.empty()) continue;
        // A UTF-8 text never has more UTF-16 units than bytes (one to three bytes make one unit,
        // four make two), so the units are counted only when the byte count is over the limit.
        if (cell.size() > kMaxCellCharacters && utf16Length(cell) > kMaxCellCharacters) {
            throw SheetLimitError(SheetLimitError::Limit::CellCharacters, rows_ + 1, column + 1);
        }
        // escaped_ is a member so that its storage is reused from cell to cell; text may point
        // into it and is used before the next call overwrites it.
        std::string_view text = escapeCellText(cell, escaped_);
        // The escaped text is what the cell stores: escaping NUL characters can push it over.
        if (text.size() > kMaxCellCharacters && utf16Length(text) > kMaxCellCharacters) {
            throw SheetLimitError(SheetLimitError::Limit::CellCharacters, rows_ + 1, column + 1);
        }
        try {
            package_->appendCell(rows_ + 1, column, text);
        } catch (const std::runtime_error& e) {
            throw WorkbookSaveError(files::utf8FromPath(target_), e.what(), faultOf(e));
        }
    }
    // Counts rows without any text as well, so the next row keeps its true number and the gap
    // shows as empty rows.
    ++rows_;
}

void TextSheetWriter::save() {
    output::FinishedOutput finished = finish();
    try {
        finished.commit(target_);
    } catch (const output::OutputError& e) {
        throw WorkbookSaveError(files::utf8FromPath(target_), e.systemMessage(), e.fault());
    }
}

output::FinishedOutput TextSheetWriter::finish() {
    try {
        package_->finish();
    } catch (const std::runtime_error& e) {
        discard();
        throw WorkbookSaveError(files::utf8FromPath(target_), e.what(), faultOf(e));
    }
    // The package has closed its file by now and is dropped before the output file is finished.
    package_.reset();
    try {
        return file_->finish();
    } catch (const output::OutputError& e) {
        throw WorkbookSaveError(files::utf8FromPath(target_), e.systemMessage(), e.fault());
    }
}

void TextSheetWriter::discard() noexcept {
    package_.reset();  // closes the unfinished file; it is deleted below
    if (file_) file_->discard();
}

}  // namespace tabulon::workbook
