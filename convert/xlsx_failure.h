#pragma once
// The box text for a workbook that the XLSX reader cannot open or read.

#include <string>

#include "base/xlsx_error.h"
#include "messages.h"

namespace tabulon {

// A headline saying why (password protected, not a workbook, damaged), the place, and the
// reader's own cause with the part of the archive it concerns.
std::string workbookFailureText(const xlsx::XlsxError& error, FailurePlace place);

}  // namespace tabulon
