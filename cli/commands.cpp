#include "commands.h"

#include <array>

#include "xls2xlsx_command.h"

namespace tabulon::cli {

std::span<const Command> commands() {
    static const std::array<Command, 1> table{{
        {"xls2xlsx", "re-save .xls/.xlsx workbooks as .xlsx (spreadsheet application)",
         runXls2xlsx},
    }};
    return table;
}

}  // namespace tabulon::cli
