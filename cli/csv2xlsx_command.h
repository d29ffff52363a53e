#pragma once
// tabulon-convert csv2xlsx SOURCE SAVE [--encoding NAME] [--delimiter
// comma|semicolon|tab|space|TEXT]
//                          [--sheet-name NAME]

#include "commands.h"

namespace tabulon::cli {

// 0 for a complete run, 1 for a run that ended early, 2 for a usage error.
int runCsvToXlsxCommand(CommandArgs args);

}  // namespace tabulon::cli
