#include "commands.h"

#include <array>

#include "csv2xlsx_command.h"
#include "xls2xlsx_command.h"

namespace tabulon::cli {

std::span<const Command> commands() {
    static const std::array table{
        Command{"csv2xlsx", "CSV files to XLSX workbooks", runCsvToXlsxCommand},
        Command{"xls2xlsx", "re-save .xls/.xlsx workbooks as .xlsx (spreadsheet application)",
                runXls2xlsx},
    };
    return table;
}

}  // namespace tabulon::cli
