#include "saved_workbook_check.h"

#include <filesystem>
#include <system_error>

#include "automation.h"
#include "path_text.h"
#include "workbook_check.h"
#include "xlsx_error.h"

namespace tabulon::automation {

namespace fs = std::filesystem;

namespace {

// Why the file at `path` is no whole workbook, or "" when it is one.
std::string faultOf(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(files::pathFromUtf8(path), ec);
    if (ec || bytes == 0)
        return "the application reported the workbook saved but wrote nothing into " + path;
    try {
        xlsx::verify_workbook(files::pathFromUtf8(path));
    } catch (const xlsx::XlsxError& e) {
        return "the application saved no whole workbook into " + path + ": " + e.what();
    }
    return "";
}

}  // namespace

std::string appendedName(const std::string& path) { return path + ".xlsx"; }

void checkSavedWorkbook(const std::string& path) {
    std::string fault = faultOf(path);
    std::error_code ec;
    const fs::path beside = files::pathFromUtf8(appendedName(path));
    if (fs::exists(beside, ec) && fs::remove(beside, ec))
        fault += "; it wrote " + appendedName(path) + " instead, now removed";
    if (!fault.empty()) throw AutomationError(Failure::Save, "SaveAs", fault);
}

}  // namespace tabulon::automation
