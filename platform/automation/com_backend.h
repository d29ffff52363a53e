#pragma once
// The spreadsheet application on Windows: Excel or WPS Spreadsheets through COM automation.

#include <chrono>
#include <memory>

#include "automation.h"

namespace tabulon::automation {

// `callTimeout`: the longest wait for one call of the application on a small workbook, scaled
// by the file's size (officeCallTimeout); past it the instance's process is ended.
std::unique_ptr<Backend> makeComBackend(
    std::chrono::milliseconds callTimeout = kDefaultOfficeTimeout);

}  // namespace tabulon::automation
