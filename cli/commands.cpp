#include "commands.h"

#include <array>

#include "csv2xlsx_command.h"

namespace tabulon::cli {

std::span<const Command> commands() {
    static const std::array table{
        Command{"csv2xlsx", "CSV files to XLSX workbooks", runCsvToXlsxCommand},
    };
    return table;
}

}  // namespace tabulon::cli
