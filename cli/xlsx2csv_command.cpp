// tabulon-convert xlsx2csv: the window's XLSX-to-CSV conversion with its options as flags.

#include <memory>

#include "cell_range.h"
#include "command_definition.h"
#include "pellkit.h"
#include "sheet_choice.h"
#include "xlsx_to_csv.h"

namespace tabulon::cli {

namespace {

std::string sheetNumberProblem(const std::string& text) {
    const auto number = sheetNumber(text);
    return number && *number >= 1 ? std::string() : "not a whole number above 0: '" + text + "'";
}

std::string cellsProblem(const std::string& text) {
    for (const std::string& area : splitCellRangeText(text)) {
        try {
            parseCellArea(area);
        } catch (const CellRangeError& e) {
            const std::string cause = e.fault() == CellRangeFault::BadColumnLetters
                                          ? "单元格区域的列字母无法换算为列号：" + e.detail()
                                          : std::string(e.what());
            return cause + " ('" + area + "')";
        }
    }
    return {};
}

std::string sheetNameProblem(const std::string& name) {
    return pellkit::include_excel_illegal_character(name) ? kSheetNameIllegal : std::string();
}

}  // namespace

CommandRun defineXlsx2csv(CLI::App& command) {
    auto folders = std::make_shared<Folders>();
    auto options = std::make_shared<XlsxToCsvOptions>();
    auto sheetNumberText = std::make_shared<std::string>();
    auto reporting = std::make_shared<Reporting>();
    addFolders(command, *folders);
    addReporting(command, *reporting);
    addJobs(command, options->jobs);
    command.footer(
        "Writes one CSV file per sheet of every .xlsx workbook under SOURCE into the same\n"
        "sub-folder under SAVE.");
    CLI::Option* number =
        command
            .add_option("--sheet-number", *sheetNumberText,
                        "only the N-th worksheet (all of them when there are fewer)")
            ->type_name("N")
            ->check(valueCheck(sheetNumberProblem));
    CLI::Option* name =
        command
            .add_option("--sheet-name", options->sheetName,
                        "only the sheet of exactly this name (all when there is none)")
            ->type_name("NAME")
            ->check(valueCheck(sheetNameProblem));
    number->excludes(name);
    CLI::Option* cells =
        command
            .add_option("--cells", options->cellRangeText,
                        "only these cells, as in the window: B2, A1:D4, C, C:E, 2:8, several\n"
                        "separated by commas (default: all used cells)")
            ->type_name("AREAS")
            ->check(valueCheck(cellsProblem));
    command
        .add_option("--encoding", options->encoding,
                    "output encoding: gbk, utf-8, utf-8-sig, gb18030, big5, ... (default: "
                    "字符编码, which is gbk)")
        ->type_name("NAME")
        ->check(encodingCheck({kEncodingPlaceholder}));
    command.add_flag_callback(
        "--no-sheet-title", [options] { options->withSheetTitle = false; },
        "name each file after its workbook only, without \"_\" and the sheet's title");

    return [folders, reporting, options, sheetNumberText, number, name, cells] {
        options->saveFolder = folders->save;
        if (*number)
            options->sheetChoice = [n = *sheetNumberText] {
                return SheetChoice{SheetMode::ByNumber, n};
            };
        if (*name) options->sheetChoice = [] { return SheetChoice{SheetMode::ByName, {}}; };
        if (*cells) options->cellSelection = CellSelection::Areas;
        return runInTerminal(*folders, *reporting, false,
                             [options](const SourceInputs& source, RunHost& host) {
                                 options->sourceFolder = source.folder;
                                 options->inputs = source.files;
                                 return runXlsxToCsv(*options, host).complete;
                             });
    };
}

}  // namespace tabulon::cli
