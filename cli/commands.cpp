/*
 * Serves the command table as a span over a function-local static array, which is built on the
 * first call and keeps the span valid afterwards.
 */
#include "commands.h"

#include <array>

#include "csv2xlsx_command.h"
#include "xls2xlsx_command.h"
#include "xlsx2csv_command.h"

namespace tabulon::cli {

std::span<const Command> commands() {
    static const std::array table{
        Command{"xlsx2csv", "every sheet of every XLSX workbook to CSV files", runXlsx2csv},
        Command{"csv2xlsx", "CSV files to XLSX workbooks", runCsvToXlsxCommand},
        Command{"xls2xlsx", "re-save .xls/.xlsx workbooks as .xlsx (spreadsheet application)",
                runXls2xlsx},
    };
    return table;
}

}  // namespace tabulon::cli
