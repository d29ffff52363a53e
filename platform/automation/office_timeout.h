#pragma once
// How long one call of the spreadsheet application on a file may take before the application
// counts as hung: a base time for a small workbook, growing with the file's size, since opening
// and saving take time in proportion to the data.

#include <chrono>
#include <cstdint>

namespace tabulon::automation {

// base x (1 + size / 10 MiB): a 1 MB workbook gets 1.1 x base, a 100 MiB one 11 x base.
std::chrono::milliseconds officeCallTimeout(std::chrono::milliseconds base,
                                            std::uintmax_t fileBytes);

}  // namespace tabulon::automation
