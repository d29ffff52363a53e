// tabulon-convert xls2xlsx SOURCE SAVE [--skip-unreadable] [--office-timeout SECONDS]

#include <chrono>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation.h"
#include "commands.h"
#include "terminal_host.h"
#include "xls2xlsx_command.h"
#include "xls_to_xlsx.h"

namespace tabulon::cli {

// 1 to 86400 whole seconds, digits only.
static std::optional<std::chrono::seconds> parseSeconds(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 86400) return std::nullopt;
    return std::chrono::seconds(value);
}

static void printXls2xlsxUsage(std::FILE* to) {
    std::fprintf(
        to,
        "usage: tabulon-convert xls2xlsx SOURCE SAVE [--skip-unreadable]\n"
        "                                [--office-timeout SECONDS]\n\n"
        "Re-saves every .xls and .xlsx workbook under SOURCE as .xlsx at the same place\n"
        "under SAVE, through the installed spreadsheet application.\n\n"
        "  --skip-unreadable         skip a workbook that cannot be opened (default: stop)\n"
        "  --office-timeout SECONDS  longest wait for the office on one call for a\n"
        "                            workbook up to 10 MB, more for larger ones\n"
        "                            (default: 120; LibreOffice only)\n"
        "  --help                    show this help\n\n"
        "Exit status: 0 when every workbook was converted or skipped, 1 otherwise,\n"
        "2 for a wrong command line.\n");
}

int runXls2xlsx(CommandArgs args) {
    std::vector<std::string> folders;
    bool skipUnreadable = false;
    std::chrono::seconds officeTimeout = automation::kDefaultOfficeTimeout;
    for (auto it = args.begin(); it != args.end(); ++it) {
        char* arg = *it;
        std::string_view text = arg;
        if (text == "--help" || text == "-h") {
            printXls2xlsxUsage(stdout);
            return 0;
        }
        if (text == "--skip-unreadable") {
            skipUnreadable = true;
        } else if (text == "--office-timeout") {
            std::optional<std::chrono::seconds> seconds;
            if (std::next(it) != args.end()) seconds = parseSeconds(*++it);
            if (!seconds) {
                std::fprintf(stderr,
                             "tabulon-convert xls2xlsx: --office-timeout needs a whole number of "
                             "seconds from 1 to 86400\n");
                return 2;
            }
            officeTimeout = *seconds;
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
    auto backend = automation::makeSystemBackend(officeTimeout);
    XlsToXlsxResult result = runXlsToXlsx({folders[0], folders[1]}, host, *backend);
    return result.complete ? 0 : 1;
}

}  // namespace tabulon::cli
