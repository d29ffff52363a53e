#pragma once

#include "commands.h"

namespace tabulon::cli {

// tabulon-convert xls2xlsx: the XLS to XLSX conversion; unreadable workbooks end the run unless
// --skip-unreadable answers the skip question with yes.
int runXls2xlsx(CommandArgs args);

}  // namespace tabulon::cli
