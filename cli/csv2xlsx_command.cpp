// tabulon-convert csv2xlsx: the window's CSV-to-XLSX conversion with its options as flags.

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>
#include <utility>

#include "command_definition.h"
#include "csv_to_xlsx.h"
#include "messages.h"
#include "usage_error.h"

namespace tabulon::cli {

namespace {

// The --delimiter names and the radio group's values they choose.
constexpr std::pair<const char*, const char*> kDelimiterNames[] = {
    {"comma", kDelimiterComma},
    {"semicolon", kDelimiterSemicolon},
    {"tab", kDelimiterTab},
    {"space", kDelimiterSpace},
};

// Changes single bytes; the lambda takes unsigned char because std::tolower is undefined for
// negative values, which bytes above 0x7F would be where char is signed.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The radio group's value for a --delimiter text: a named delimiter in any letter case, or the
// escapes "\t" (a tab) and "\|" (a bar) that shells make easy to type; any other text is
// "其他" with that text, taken literally.
void setDelimiter(CsvToXlsxOptions& options, std::string_view text) {
    // Emptied first, so that a named delimiter leaves no earlier free text behind.
    options.otherDelimiter.clear();
    const std::string word = lowerCase(text);
    for (const auto& [name, choice] : kDelimiterNames) {
        // The name is compared in lower case but the escape as typed: "TAB" and "\t" choose the
        // tab, while "\T" falls through and is kept as literal text.
        if (word == name || (text == "\\t" && choice == kDelimiterTab)) {
            options.delimiterChoice = choice;
            return;
        }
    }
    options.delimiterChoice = kDelimiterOther;
    // A ";" typed as such also ends here, as free text ";" and not as the semicolon choice; "\|"
    // becomes "|".
    options.otherDelimiter = text == "\\|" ? std::string("|") : std::string(text);
}

// An empty result accepts the value. Only an empty delimiter is refused, since setDelimiter has a
// meaning for every other text.
std::string delimiterProblem(const std::string& text) {
    return text.empty() ? problemText(kEmptyDelimiter, "the delimiter is empty") : std::string();
}

// Follows the same convention: an empty result accepts, otherwise the refusal serves as the
// headline and the quoted name goes into the detail.
std::string fixedSheetNameProblem(const std::string& name) {
    const auto refusal = fixedSheetNameRefusal(name);
    return refusal ? problemText(*refusal, "Excel refuses this sheet name: " + quotedValue(name))
                   : std::string();
}

}  // namespace

std::vector<std::string> delimiterNames() {
    std::vector<std::string> names;
    for (const auto& named : kDelimiterNames) names.emplace_back(named.first);
    return names;
}

// Adds the options to `command` and returns the runner to call after the parse. CLI11 writes
// parsed values through references into the objects created here, and the runner's captures share
// their ownership, so the variables live as long as the runner is kept. The runner must therefore
// be stored before the parse starts.
CommandRun defineCsv2xlsx(CLI::App& command) {
    auto folders = std::make_shared<Folders>();
    auto options = std::make_shared<CsvToXlsxOptions>();
    // Defaults are set before the parse because an option that is not given leaves its variable
    // untouched.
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
                    bilingual("encoding of every input file: gbk, utf-8, utf-8-sig, gb2312,\n"
                              "gb18030, big5, ..., or auto (default: detected per file)",
                              "所有输入文件的编码：gbk、utf-8、utf-8-sig、gb2312、gb18030、big5……"
                              "或auto（默认：逐个文件检测）"))
        ->type_name("NAME")
        ->check(encodingCheck({kDetectEncoding, kDetectEncodingAuto}));
    // Stored as plain text and translated only in the runner, because one text sets two fields of
    // the options.
    command
        .add_option("--delimiter", *delimiter,
                    bilingual("comma (default), semicolon, tab or space in any letter case, \\t\n"
                              "for a tab, \\| for |; any other text is taken literally as the\n"
                              "delimiter",
                              "分列符号：comma（默认）、semicolon、tab、space，不分大小写；\\t为"
                              "制表符，\\|为|；其他文字按原样作为分列符号"))
        ->type_name("D")
        ->check(valueCheck(delimiterProblem));
    // The option itself is kept, since the runner must know whether it was given and not only what
    // the name is.
    CLI::Option* sheetName = command
                                 .add_option("--sheet-name", options->fixedSheetName,
                                             bilingual("title of every sheet (default: Sheet1)",
                                                       "每个工作表的名称（默认：Sheet1）"))
                                 ->type_name("NAME")
                                 ->check(valueCheck(fixedSheetNameProblem));

    return [folders, reporting, options, delimiter, sheetName] {
        setDelimiter(*options, *delimiter);
        // A CLI11 option converts to true when it appeared on the command line.
        options->fixedSheetNameWanted = static_cast<bool>(*sheetName);
        return runInTerminal(*folders, *reporting, {false, "xlsx"},
                             [options](const SourceInputs& source, RunHost& host) {
                                 // The folders and files are known only when runInTerminal calls
                                 // back, so they are filled in here, just before the conversion;
                                 // the result tells whether it was complete.
                                 options->sourceFolder = source.folder;
                                 options->saveFolder = source.saveFolder;
                                 options->inputs = source.files;
                                 return runCsvToXlsx(*options, host).complete;
                             });
    };
}

}  // namespace tabulon::cli
