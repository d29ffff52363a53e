#pragma once
// The spreadsheet application on Windows: Excel or WPS Spreadsheets through COM automation.

#include <memory>

#include "automation.h"

namespace tabulon::automation {

std::unique_ptr<Backend> makeComBackend();

}  // namespace tabulon::automation
