// tabulon-convert xls2xlsx: the window's XLS-to-XLSX conversion through the installed
// spreadsheet application.

#include <chrono>
#include <memory>

#include "automation.h"
#include "command_definition.h"
#include "xls_to_xlsx.h"

namespace tabulon::cli {

CommandRun defineXls2xlsx(CLI::App& command) {
    auto folders = std::make_shared<Folders>();
    auto skipUnreadable = std::make_shared<bool>(false);
    auto timeoutSeconds = std::make_shared<long long>(automation::kDefaultOfficeTimeout.count());
    auto reporting = std::make_shared<Reporting>();
    auto jobs = std::make_shared<std::size_t>(0);
    addFolders(command, *folders);
    addReporting(command, *reporting);
    addJobs(command, *jobs);
    command.footer(
        "Re-saves every .xls and .xlsx workbook under SOURCE as .xlsx at the same place under\n"
        "SAVE, through the installed spreadsheet application.");
    command.add_flag("--skip-unreadable", *skipUnreadable,
                     "skip a workbook that cannot be opened (default: stop the run)");
    command
        .add_option("--office-timeout", *timeoutSeconds,
                    "longest wait for the office on one call for a workbook up to 10 MB, more\n"
                    "for larger ones (default: " +
                        std::to_string(automation::kDefaultOfficeTimeout.count()) + ")")
        ->type_name("SECONDS")
        ->check(CLI::Range(1LL, 86400LL));

    return [folders, reporting, skipUnreadable, timeoutSeconds, jobs] {
        return runInTerminal(
            *folders, *reporting, *skipUnreadable,
            [folders, timeoutSeconds, jobs](const SourceInputs& source, RunHost& host) {
                auto backend = automation::makeSystemBackend(std::chrono::seconds(*timeoutSeconds));
                return runXlsToXlsx({source.folder, folders->save, source.files, *jobs}, host,
                                    *backend)
                    .complete;
            });
    };
}

}  // namespace tabulon::cli
