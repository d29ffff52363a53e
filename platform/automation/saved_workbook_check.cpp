/*
 * Turns a save that was reported as successful into a checked one: size first, then a full read by
 * the XLSX reader, then a look for a misnamed file beside it. What is found is gathered into one
 * error text.
 */
#include "saved_workbook_check.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "automation.h"
#include "base/xlsx_error.h"
#include "path_text.h"
#include "workbook_check.h"

namespace tabulon::automation {

namespace fs = std::filesystem;

namespace {

// Why the file at `path` is no whole workbook, or "" when it is one.
std::string faultOf(const fs::path& path) {
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(path, ec);
    // A missing file and an empty one get the same message.
    if (ec || bytes == 0)
        return "the application reported the workbook saved but wrote nothing into " +
               files::utf8FromPath(path);
    try {
        xlsx::verifyWorkbook(path);
    } catch (const xlsx::XlsxError& e) {
        return "the application saved no whole workbook into " + files::utf8FromPath(path) + ": " +
               e.what();
    }
    return "";
}

}  // namespace

fs::path appendedName(const fs::path& path) {
    // Appends instead of replacing the extension: "book.tmp" becomes "book.tmp.xlsx".
    fs::path appended = path;
    return appended += ".xlsx";
}

void checkSavedWorkbook(const fs::path& path) {
    std::string fault = faultOf(path);
    std::error_code ec;
    const fs::path beside = appendedName(path);
    if (fs::exists(beside, ec) && fs::remove(beside, ec))
        fault += "; it wrote " + files::utf8FromPath(beside) + " instead, now removed";
    if (!fault.empty()) throw AutomationError(Failure::Save, "SaveAs", fault);
}

}  // namespace tabulon::automation
