#pragma once

#include "commands.h"

namespace tabulon::cli {

// tabulon-convert xlsx2csv: the XLSX to CSV conversion with the window's options as flags;
// 0 for a complete run, 1 for a run that ended early, 2 for a usage error.
int runXlsx2csv(CommandArgs args);

}  // namespace tabulon::cli
