// tabulon-convert xls2xlsx: the window's XLS-to-XLSX conversion through the installed
// spreadsheet application.

#include <memory>

#include "automation.h"
#include "command_definition.h"
#include "terminal_host.h"
#include "xls_to_xlsx.h"

namespace tabulon::cli {

CommandRun defineXls2xlsx(CLI::App& command) {
    auto folders = std::make_shared<Folders>();
    auto skipUnreadable = std::make_shared<bool>(false);
    addFolders(command, *folders);
    command.footer(
        "Re-saves every .xls and .xlsx workbook under SOURCE as .xlsx at the same place under\n"
        "SAVE, through the installed spreadsheet application.");
    command.add_flag("--skip-unreadable", *skipUnreadable,
                     "skip a workbook that cannot be opened (default: stop the run)");

    return [folders, skipUnreadable] {
        if (!prepareSaveFolder(*folders)) return 1;
        TerminalHost host(*skipUnreadable);
        auto backend = automation::makeSystemBackend();
        XlsToXlsxResult result = runXlsToXlsx({folders->source, folders->save}, host, *backend);
        return result.complete ? 0 : 1;
    };
}

}  // namespace tabulon::cli
