// tabulon-convert csv2xlsx: the window's CSV-to-XLSX conversion with its options as flags.

#include <memory>
#include <string_view>

#include "command_definition.h"
#include "csv_to_xlsx.h"

namespace tabulon::cli {

namespace {

// The radio group's value for a --delimiter word; any other text is "其他" with that text.
void setDelimiter(CsvToXlsxOptions& options, std::string_view word) {
    options.otherDelimiter.clear();
    if (word == "comma") {
        options.delimiterChoice = kDelimiterComma;
    } else if (word == "semicolon") {
        options.delimiterChoice = kDelimiterSemicolon;
    } else if (word == "tab") {
        options.delimiterChoice = kDelimiterTab;
    } else if (word == "space") {
        options.delimiterChoice = kDelimiterSpace;
    } else {
        options.delimiterChoice = kDelimiterOther;
        options.otherDelimiter = std::string(word);
    }
}

std::string delimiterProblem(const std::string& text) {
    return text.empty() ? "the delimiter is empty" : std::string();
}

std::string fixedSheetNameProblem(const std::string& name) {
    return fixedSheetNameRefusal(name).value_or(std::string());
}

}  // namespace

CommandRun defineCsv2xlsx(CLI::App& command) {
    auto folders = std::make_shared<Folders>();
    auto options = std::make_shared<CsvToXlsxOptions>();
    options->encoding = kDetectEncoding;
    options->delimiterChoice = kDelimiterComma;
    auto delimiter = std::make_shared<std::string>("comma");
    auto reporting = std::make_shared<Reporting>();
    addFolders(command, *folders);
    addReporting(command, *reporting);
    addJobs(command, options->jobs);
    command.footer(
        "Converts every CSV file under SOURCE (sub-folders included) into an XLSX workbook of one\n"
        "sheet of text cells at the same relative place under SAVE.");
    command
        .add_option("--encoding", options->encoding,
                    "encoding of every input file: gbk, utf-8, utf-8-sig, gb2312, gb18030, big5,\n"
                    "..., or auto (default: detected per file)")
        ->type_name("NAME")
        ->check(encodingCheck({kDetectEncoding, kDetectEncodingAuto}));
    command
        .add_option("--delimiter", *delimiter,
                    "comma (default), semicolon, tab, space, or any other text")
        ->type_name("D")
        ->check(valueCheck(delimiterProblem));
    CLI::Option* sheetName = command
                                 .add_option("--sheet-name", options->fixedSheetName,
                                             "title of every sheet (default: Sheet1)")
                                 ->type_name("NAME")
                                 ->check(valueCheck(fixedSheetNameProblem));

    return [folders, reporting, options, delimiter, sheetName] {
        setDelimiter(*options, *delimiter);
        options->fixedSheetNameWanted = static_cast<bool>(*sheetName);
        options->saveFolder = folders->save;
        return runInTerminal(*folders, *reporting, false,
                             [options](const SourceInputs& source, RunHost& host) {
                                 options->sourceFolder = source.folder;
                                 options->inputs = source.files;
                                 return runCsvToXlsx(*options, host).completed;
                             });
    };
}

}  // namespace tabulon::cli
