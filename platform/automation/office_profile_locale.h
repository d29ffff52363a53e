#pragma once
// The locale of the run's offices: Chinese (zh-CN), whatever the system's, so that LibreOffice
// saves the dates of an .xls as a Chinese user reads them. With the system's locale (en-US on
// most servers) it writes Excel's built-in short date as "[$-409]m/d/yyyy", which shows
// 2024/1/5 as 1/5/2024; with zh-CN it writes "[$-804]yyyy\-m\-d" (2024-1-5).
// LibreOffice reads the setting from the profile's registrymodifications.xcu as it starts.

#include <filesystem>

namespace tabulon::automation {

// Sets the locale in the profile folder `profile` (created, with its "user" folder and the
// file, where missing), keeping every other setting the file holds. Throws
// std::filesystem::filesystem_error when the file cannot be written.
void setChineseOfficeLocale(const std::filesystem::path& profile);

}  // namespace tabulon::automation
