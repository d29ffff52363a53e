// tabulon-convert xls2xlsx SOURCE SAVE [--skip-unreadable]

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "automation.h"
#include "commands.h"
#include "terminal_host.h"
#include "xls2xlsx_command.h"
#include "xls_to_xlsx.h"

namespace tabulon::cli {

static void printXls2xlsxUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: tabulon-convert xls2xlsx SOURCE SAVE [--skip-unreadable]\n\n"
                 "Re-saves every .xls and .xlsx workbook under SOURCE as .xlsx at the same place\n"
                 "under SAVE, through the installed spreadsheet application.\n\n"
                 "  --skip-unreadable  skip a workbook that cannot be opened (default: stop)\n"
                 "  --help             show this help\n\n"
                 "Exit status: 0 when every workbook was converted or skipped, 1 otherwise,\n"
                 "2 for a wrong command line.\n");
}

int runXls2xlsx(CommandArgs args) {
    std::vector<std::string> folders;
    bool skipUnreadable = false;
    for (char* arg : args) {
        std::string_view text = arg;
        if (text == "--help" || text == "-h") {
            printXls2xlsxUsage(stdout);
            return 0;
        }
        if (text == "--skip-unreadable") {
            skipUnreadable = true;
        } else if (text.substr(0, 2) == "--") {
            std::fprintf(stderr, "tabulon-convert xls2xlsx: unknown option '%s'\n", arg);
            printXls2xlsxUsage(stderr);
            return 2;
        } else {
            folders.emplace_back(text);
        }
    }
    if (folders.size() != 2) {
        printXls2xlsxUsage(stderr);
        return 2;
    }
    TerminalHost host(skipUnreadable);
    auto backend = automation::makeSystemBackend();
    XlsToXlsxResult result = runXlsToXlsx({folders[0], folders[1]}, host, *backend);
    return result.complete ? 0 : 1;
}

}  // namespace tabulon::cli
