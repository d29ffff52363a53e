// tabulon-convert xlsx2csv: the window's XLSX-to-CSV conversion with its options as flags.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal_host.h"
#include "xlsx2csv_command.h"
#include "xlsx_to_csv.h"

namespace tabulon::cli {

namespace {

constexpr const char* kUsage =
    "usage: tabulon-convert xlsx2csv SOURCE SAVE [--sheet-number N | --sheet-name NAME]\n"
    "                                [--cells TEXT] [--encoding NAME] [--no-sheet-title]\n"
    "\n"
    "Writes one CSV file per sheet of every .xlsx workbook under SOURCE into the same\n"
    "sub-folder under SAVE.\n"
    "\n"
    "  --sheet-number N   only the N-th worksheet (all of them when there are fewer)\n"
    "  --sheet-name NAME  only the sheet of exactly this name (all when there is none)\n"
    "  --cells TEXT       only these cells, as in the window: B2, A1:D4, C, C:E, 2:8,\n"
    "                     several separated by commas (default: all used cells)\n"
    "  --encoding NAME    output encoding (default: 字符编码, which is gbk)\n"
    "  --no-sheet-title   name each file after its workbook only, without \"_\" and the\n"
    "                     sheet's title\n"
    "  --help             this text\n"
    "\n"
    "Exit status: 0 for a complete run, 1 when the run ended early, 2 for a wrong command.\n";

struct Parsed {
    XlsxToCsvOptions options;
    SheetChoice sheets;
    std::vector<std::string_view> folders;
};

int usageError(const std::string& problem) {
    std::fprintf(stderr, "tabulon-convert xlsx2csv: %s\n\n%s", problem.c_str(), kUsage);
    return 2;
}

// Fills `parsed` from the arguments; returns an exit status when the command stops here.
std::optional<int> parse(CommandArgs args, Parsed& parsed) {
    bool sheetGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--no-sheet-title") {
            parsed.options.withSheetTitle = false;
            continue;
        }
        if (!arg.starts_with("--")) {
            parsed.folders.push_back(arg);
            continue;
        }
        std::string_view name = arg;
        std::optional<std::string> value;
        if (auto eq = arg.find('='); eq != arg.npos) {
            name = arg.substr(0, eq);
            value = std::string(arg.substr(eq + 1));
        } else if (i + 1 < args.size()) {
            value = std::string(args[++i]);
        }
        if (name != "--sheet-number" && name != "--sheet-name" && name != "--cells" &&
            name != "--encoding")
            return usageError("unknown option " + std::string(name));
        if (!value) return usageError(std::string(name) + " needs a value");
        if (name == "--sheet-number" || name == "--sheet-name") {
            if (sheetGiven) return usageError("give --sheet-number or --sheet-name, not both");
            sheetGiven = true;
            if (name == "--sheet-number") {
                parsed.sheets = {SheetMode::ByNumber, *value};
            } else {
                parsed.sheets.mode = SheetMode::ByName;
                parsed.options.sheetName = *value;
            }
        } else if (name == "--cells") {
            parsed.options.cellSelection = CellSelection::Areas;
            parsed.options.cellRangeText = *value;
        } else {
            parsed.options.encoding = *value;
        }
    }
    if (parsed.folders.size() != 2) return usageError("give the SOURCE and the SAVE folder");
    parsed.options.sourceFolder = parsed.folders[0];
    parsed.options.saveFolder = parsed.folders[1];
    return std::nullopt;
}

}  // namespace

int runXlsx2csv(CommandArgs args) {
    Parsed parsed;
    if (auto status = parse(args, parsed)) return *status;
    parsed.options.sheetChoice = [choice = parsed.sheets] { return choice; };
    TerminalHost host;
    return runXlsxToCsv(parsed.options, host).complete ? 0 : 1;
}

}  // namespace tabulon::cli
