#include "text_sheet_writer.h"

#include <xlsxwriter.h>

#include <cerrno>

#include "writer_cell_text.h"

namespace tabulon::workbook {

namespace {

std::string utf8Path(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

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

}  // namespace

SheetLimitError::SheetLimitError(Limit which, std::uint64_t rowNumber, std::size_t columnNumber)
    : std::runtime_error(limitText(which, rowNumber, columnNumber)),
      limit(which),
      row(rowNumber),
      column(columnNumber) {}

WorkbookSaveError::WorkbookSaveError(std::string targetPath, std::string failure,
                                     output::WriteFault kind)
    : std::runtime_error(targetPath + ": " + failure),
      path(std::move(targetPath)),
      cause(std::move(failure)),
      fault(kind) {}

TextSheetWriter::TextSheetWriter(const std::filesystem::path& target, const std::string& sheetTitle)
    : target_(target) {
    try {
        file_.emplace(target_);
    } catch (const output::OutputError& e) {
        throw WorkbookSaveError(utf8Path(target_), e.systemMessage(), e.fault());
    }
    // libxlsxwriter keeps the sheet's XML in a temporary file until the workbook is closed;
    // it goes to the target's folder (same volume, and writable where the output is).
    std::string folder = utf8Path(target_.parent_path().empty() ? "." : target_.parent_path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(folder.c_str());
    // libxlsxwriter opens the file by name when the workbook is closed.
    std::string file = utf8Path(file_->pathForWriter());
    workbook_ = workbook_new_opt(file.c_str(), &options);
    if (workbook_ == nullptr) {
        discard();
        throw WorkbookSaveError(utf8Path(target_), "cannot start the workbook");
    }
    sheet_ = workbook_add_worksheet(workbook_, sheetTitle.empty() ? nullptr : sheetTitle.c_str());
    if (sheet_ == nullptr) {
        discard();
        throw WorkbookSaveError(utf8Path(target_), "sheet title refused: " + sheetTitle);
    }
}

TextSheetWriter::~TextSheetWriter() { discard(); }

void TextSheetWriter::appendRow(std::span<const std::string_view> cells) {
    if (rows_ == kMaxRows) throw SheetLimitError(SheetLimitError::Limit::Rows, rows_ + 1, 0);
    if (cells.size() > kMaxColumns) {
        throw SheetLimitError(SheetLimitError::Limit::Columns, rows_ + 1, 0);
    }
    for (std::size_t column = 0; column < cells.size(); ++column) {
        std::string_view cell = cells[column];
        if (cell.empty()) continue;
        if (cell.size() > kMaxCellCharacters && utf16Length(cell) > kMaxCellCharacters) {
            throw SheetLimitError(SheetLimitError::Limit::CellCharacters, rows_ + 1, column + 1);
        }
        std::string_view text = escapeCellText(cell, escaped_);
        if (text.data() != escaped_.data()) escaped_.assign(text);
        lxw_error status =
            worksheet_write_string(sheet_, static_cast<lxw_row_t>(rows_),
                                   static_cast<lxw_col_t>(column), escaped_.c_str(), nullptr);
        if (status == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
            // Only when escaping NUL characters pushed the text over the limit.
            throw SheetLimitError(SheetLimitError::Limit::CellCharacters, rows_ + 1, column + 1);
        }
        if (status != LXW_NO_ERROR) {
            throw WorkbookSaveError(utf8Path(target_), lxw_strerror(status));
        }
    }
    ++rows_;
}

void TextSheetWriter::save() {
    // libxlsxwriter names only the step that failed; the system's errno says why.
    errno = 0;
    lxw_error status = workbook_close(workbook_);
    const int systemError = errno;
    workbook_ = nullptr;
    if (status != LXW_NO_ERROR) {
        discard();
        std::string cause = lxw_strerror(status);
        if (systemError == 0) throw WorkbookSaveError(utf8Path(target_), cause);
        const output::SystemFailure failure = output::failureOfErrno(systemError);
        throw WorkbookSaveError(utf8Path(target_), cause + ": " + failure.message, failure.fault);
    }
    try {
        file_->commit();
    } catch (const output::OutputError& e) {
        throw WorkbookSaveError(utf8Path(target_), e.systemMessage(), e.fault());
    }
}

void TextSheetWriter::discard() noexcept {
    if (workbook_ != nullptr) {
        // Closing writes the unfinished workbook under the temporary name; it is deleted below.
        workbook_close(workbook_);
        workbook_ = nullptr;
    }
    if (file_) file_->discard();
}

}  // namespace tabulon::workbook
