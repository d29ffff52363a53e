#include "commands.h"

#include <array>

namespace tabulon::cli {

std::span<const Command> commands() {
    static const std::array table{
        Command{"xlsx2csv", "every sheet of every XLSX workbook to CSV files", runXlsx2csv},
    };
    return table;
}

}  // namespace tabulon::cli
