// tabulon-convert xlsx2csv: the window's XLSX-to-CSV conversion with its options as flags.

#include <filesystem>
#include <memory>
#include <system_error>

#include "cell_range.h"
#include "command_definition.h"
#include "messages.h"
#include "path_text.h"
#include "pellkit.h"
#include "run_common.h"
#include "sheet_choice.h"
#include "sheet_listing.h"
#include "usage_error.h"
#include "xlsx_to_csv.h"

namespace tabulon::cli {

namespace {

// An empty answer accepts the text. A number that parses can still be refused: worksheets count
// from 1, so 0 names none.
std::string sheetNumberProblem(const std::string& text) {
    const auto number = sheetNumber(text);
    return number && *number >= 1
               ? std::string()
               : problemText(kSheetNumberWrong, "not a whole number above 0: " + quotedValue(text));
}

// Parses each area only for the exception it may throw, and reports the first faulty one rather
// than the whole list. A bad column name gets its own headline and is quoted with its area; for
// other faults the exception's text serves as the headline.
std::string cellsProblem(const std::string& text) {
    for (const std::string& area : splitCellRangeText(text)) {
        try {
            parseCellArea(area);
        } catch (const CellRangeError& e) {
            if (e.fault() == CellRangeFault::BadColumnLetters)
                return problemText(
                    kColumnLettersWrong,
                    "no column is named " + quotedValue(e.detail()) + " in " + quotedValue(area));
            return problemText(e.what(), "no cell area: " + quotedValue(area));
        }
    }
    return {};
}

// --list-sheets: SOURCE is one workbook, and nothing is written.
int listWorkbookSheets(const Folders& folders) {
    // Wrong use throws UsageError here, while a workbook that cannot be read comes back from
    // listSheets as 1.
    std::error_code ec;
    if (!folders.save.empty())
        throw UsageError(kArgumentsTooMany, "--list-sheets writes nothing: leave out SAVE");
    // With ec a missing path or a failed query gives false instead of a filesystem exception, so
    // it ends in the same message as a folder.
    if (!std::filesystem::is_regular_file(files::pathFromUtf8(folders.source), ec))
        throw UsageError(kOneWorkbookWanted, "--list-sheets takes one workbook as SOURCE, not '" +
                                                 folders.source + "'");
    return listSheets(folders.source);
}

// Such a name could match no sheet, and by the option's help a name without a match converts all
// sheets, so it is refused up front.
std::string sheetNameProblem(const std::string& name) {
    return pellkit::include_excel_illegal_character(name)
               ? problemText(kSheetNameIllegal,
                             "a sheet name holds none of : \\ / ? * [ ]: " + quotedValue(name))
               : std::string();
}

}  // namespace

CommandRun defineXlsx2csv(CLI::App& command) {
    // The options below write into these objects during parsing, after this function has returned;
    // the returned function shares them and keeps them alive.
    auto folders = std::make_shared<Folders>();
    auto options = std::make_shared<XlsxToCsvOptions>();
    auto sheetNumberText = std::make_shared<std::string>();
    auto reporting = std::make_shared<Reporting>();
    auto listOnly = std::make_shared<bool>(false);
    addFolders(command, *folders, true);
    addReporting(command, *reporting);
    addJobs(command, options->jobs);
    command.footer(
        "Writes one CSV file per sheet of every .xlsx workbook under SOURCE into the same\n"
        "sub-folder under SAVE.");
    CLI::Option* number =
        command
            .add_option("--sheet-number", *sheetNumberText,
                        bilingual("only the N-th worksheet (all of them when there are fewer)",
                                  "只转换第N个工作表（不足N个时转换全部）"))
            ->type_name("N")
            ->check(valueCheck(sheetNumberProblem));
    CLI::Option* name =
        command
            .add_option("--sheet-name", options->sheetName,
                        bilingual("only the sheet of exactly this name (all when there is none)",
                                  "只转换名称完全相同的工作表（没有时转换全部）"))
            ->type_name("NAME")
            ->check(valueCheck(sheetNameProblem));
    // With both given the parser reports an error, so at most one of the two sheetChoice
    // assignments in the run below takes place.
    number->excludes(name);
    CLI::Option* cells =
        command
            .add_option("--cells", options->cellRangeText,
                        bilingual("only these cells, as in the window: B2, A1:D4, C, C:E, 2:8,\n"
                                  "several separated by commas (default: all used cells)",
                                  "只转换这些单元格，写法同窗口：B2、A1:D4、C、C:E、2:8，多个以逗号"
                                  "分隔（默认：所有已用单元格）"))
            ->type_name("AREAS")
            ->check(valueCheck(cellsProblem));
    command
        .add_option("--encoding", options->encoding,
                    bilingual("output encoding: gbk, utf-8, utf-8-sig, gb18030, big5, ...\n"
                              "(default: 字符编码, which is gbk)",
                              "输出编码：gbk、utf-8、utf-8-sig、gb18030、big5……（默认：字符编码，"
                              "即gbk）"))
        ->type_name("NAME")
        ->check(encodingCheck({kEncodingPlaceholder}));
    // A callback, because giving this flag must store false, where a plain bound flag would store
    // true.
    command.add_flag_callback(
        "--no-sheet-title", [options] { options->withSheetTitle = false; },
        bilingual("name each file after its workbook only, without \"_\" and the\n"
                  "sheet's title",
                  "文件名只用工作簿的名称，不加“_”和工作表名称"));

    command.add_flag("--list-sheets", *listOnly,
                     bilingual("print the sheets of the workbook SOURCE, one per line: the number\n"
                               "that --sheet-number takes (- for a chart sheet), the name and the\n"
                               "state (visible, hidden, very hidden), tab-separated; converts\n"
                               "nothing, takes no SAVE",
                               "列出工作簿SOURCE的工作表，每行一个：--sheet-number所用的序号（图表"
                               "工作表为-）、名称和状态，以制表符分隔；不转换，不用SAVE"));

    // number, name and cells are plain pointers to options that command owns, so command must
    // outlive the returned function; used as conditions they tell whether the option was given.
    return [folders, reporting, options, sheetNumberText, number, name, cells, listOnly] {
        if (*listOnly) return listWorkbookSheets(*folders);
        // Tested here and not left to the parser, because --list-sheets, handled just before,
        // takes no SAVE.
        if (folders->save.empty()) throw UsageError(kArgumentMissing, "SAVE is required");
        // The number's text is copied into the stored function, while a chosen name stays in
        // options->sheetName, so ByName carries an empty text.
        if (*number)
            options->sheetChoice = [n = *sheetNumberText] {
                return SheetChoice{SheetMode::ByNumber, n};
            };
        if (*name) options->sheetChoice = [] { return SheetChoice{SheetMode::ByName, {}}; };
        // Parsing has already put the areas' text into options; the mode changes only when --cells
        // was given.
        if (*cells) options->cellSelection = CellSelection::Areas;
        return runInTerminal(*folders, *reporting, {false, "csv"},
                             [options](const SourceInputs& source, RunHost& host) {
                                 // These fields can be filled only now, when runInTerminal hands
                                 // over the folders and files of the run.
                                 options->sourceFolder = source.folder;
                                 options->saveFolder = source.saveFolder;
                                 options->inputs = source.files;
                                 return runXlsxToCsv(*options, host).complete;
                             });
    };
}

}  // namespace tabulon::cli
