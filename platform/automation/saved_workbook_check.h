#pragma once
// The check of a workbook that the spreadsheet application says it saved, before the file takes
// its final name: an application may report success and write nothing, or write the workbook
// under another name (one that appends ".xlsx" to a name it does not know).

#include <filesystem>

namespace tabulon::automation {

// What an application that appends the extension writes when asked to save as `path`.
std::filesystem::path appendedName(const std::filesystem::path& path);

// Returns when `path` is a non-empty file that our own XLSX reader accepts whole. Otherwise
// removes the file an application may have written beside it (appendedName) and throws
// AutomationError (Failure::Save) with the cause. `path` itself is left to its owner.
void checkSavedWorkbook(const std::filesystem::path& path);

}  // namespace tabulon::automation
