#include "csv2xlsx_command.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "csv_to_xlsx.h"
#include "terminal_host.h"

namespace tabulon::cli {

namespace {

constexpr const char* kUsage =
    "usage: tabulon-convert csv2xlsx SOURCE SAVE [OPTIONS]\n"
    "\n"
    "Converts every CSV file under SOURCE (sub-folders included) into an XLSX workbook of one\n"
    "sheet of text cells at the same relative place under SAVE.\n"
    "\n"
    "options:\n"
    "  --encoding NAME     encoding of every input file (gbk, utf-8, utf-8-sig, gb2312,\n"
    "                      gb18030 or any other name); default: detected per file\n"
    "  --delimiter D       comma (default), semicolon, tab, space, or any other text\n"
    "  --sheet-name NAME   title of every sheet (default: Sheet1)\n"
    "  --help              this text\n"
    "\n"
    "Progress and messages go to stderr. Exit status: 0 when every file was converted,\n"
    "1 when the run ended early, 2 for wrong arguments.\n";

int usageError(const std::string& text) {
    std::fprintf(stderr, "tabulon-convert csv2xlsx: %s\n\n%s", text.c_str(), kUsage);
    return 2;
}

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

}  // namespace

int runCsvToXlsxCommand(CommandArgs args) {
    CsvToXlsxOptions options;
    options.encoding = kDetectEncoding;
    options.delimiterChoice = kDelimiterComma;
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        bool takesValue = arg == "--encoding" || arg == "--delimiter" || arg == "--sheet-name";
        if (takesValue) {
            if (i + 1 == args.size()) return usageError(std::string(arg) + " needs a value");
            std::string_view value = args[++i];
            if (arg == "--encoding") {
                options.encoding = std::string(value);
            } else if (arg == "--delimiter") {
                setDelimiter(options, value);
            } else {
                options.fixedSheetNameWanted = true;
                options.fixedSheetName = std::string(value);
            }
        } else if (arg.starts_with("--")) {
            return usageError("unknown option " + std::string(arg));
        } else {
            folders.emplace_back(arg);
        }
    }
    if (folders.size() != 2) return usageError("SOURCE and SAVE folders are needed");
    options.sourceFolder = folders[0];
    options.saveFolder = folders[1];
    TerminalHost host;
    return runCsvToXlsx(options, host).completed ? 0 : 1;
}

}  // namespace tabulon::cli
