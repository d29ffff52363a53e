#include "saved_workbook_check.h"

#include <filesystem>
#include <system_error>

#include "automation.h"
#include "base/xlsx_error.h"
#include "workbook_check.h"

namespace tabulon::automation {

namespace fs = std::filesystem;

namespace {

fs::path fromUtf8(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

// Why the file at `path` is no whole workbook, or "" when it is one.
std::string faultOf(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(fromUtf8(path), ec);
    if (ec || bytes == 0)
        return "the application reported the workbook saved but wrote nothing into " + path;
    try {
        xlsx::verifyWorkbook(fromUtf8(path));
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
    const fs::path beside = fromUtf8(appendedName(path));
    if (fs::exists(beside, ec) && fs::remove(beside, ec))
        fault += "; it wrote " + appendedName(path) + " instead, now removed";
    if (!fault.empty()) throw AutomationError(Failure::Save, "SaveAs", fault);
}

}  // namespace tabulon::automation
