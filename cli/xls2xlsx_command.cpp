// tabulon-convert xls2xlsx: the window's XLS-to-XLSX conversion through the installed
// spreadsheet application.

#include <charconv>
#include <chrono>
#include <memory>

#include "automation.h"
#include "command_definition.h"
#include "messages.h"
#include "usage_error.h"
#include "xls_to_xlsx.h"

namespace tabulon::cli {

namespace {

constexpr long long kLongestOfficeTimeout = 86400;  // a day

// An empty answer accepts the text. from_chars skips no blanks, takes no plus sign and stops at
// the first character that is no digit, so "30s" leaves stop short of end and is refused; a number
// too large for long long sets error.
std::string officeTimeoutProblem(const std::string& text) {
    long long seconds = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seconds);
    if (error == std::errc() && stop == end && seconds >= 1 && seconds <= kLongestOfficeTimeout)
        return {};
    return problemText(kTimeoutWrong,
                       "not a whole number of seconds from 1 to 86400: " + quotedValue(text));
}

}  // namespace

CommandRun defineXls2xlsx(CLI::App& command) {
    // The parser writes to these after this function has returned, so they live on the heap and
    // the returned function shares their ownership; locals would be gone by then.
    auto folders = std::make_shared<Folders>();
    auto skipUnreadable = std::make_shared<bool>(false);
    // Starts at the same constant that the help text prints, so that the two agree.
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
                     bilingual("skip a workbook that cannot be opened (default: stop the run)",
                               "跳过无法打开的工作簿（默认：结束转换）"));
    command
        .add_option("--office-timeout", *timeoutSeconds,
                    bilingual("longest wait for the office on one call for a workbook up to\n"
                              "10 MB, more for larger ones (default: " +
                                  std::to_string(automation::kDefaultOfficeTimeout.count()) + ")",
                              "对10 MB以内的工作簿，每次调用办公软件最长等待的秒数，更大的"
                              "工作簿更长（默认：" +
                                  std::to_string(automation::kDefaultOfficeTimeout.count()) + "）"))
        ->type_name("SECONDS")
        ->check(valueCheck(officeTimeoutProblem));

    // Captures pointers, not values: the options still hold their defaults here and are read when
    // the run starts.
    return [folders, reporting, skipUnreadable, timeoutSeconds, jobs] {
        return runInTerminal(
            *folders, *reporting, {*skipUnreadable, "xlsx"},
            [timeoutSeconds, jobs](const SourceInputs& source, RunHost& host) {
                // Made within the call and held to its end, because runXlsToXlsx works on the
                // object it points to; of the result only the complete flag goes back to
                // runInTerminal.
                auto backend = automation::makeSystemBackend(std::chrono::seconds(*timeoutSeconds));
                return runXlsToXlsx({source.folder, source.saveFolder, source.files, *jobs}, host,
                                    *backend)
                    .complete;
            });
    };
}

}  // namespace tabulon::cli
