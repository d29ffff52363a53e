#pragma once
// A scripted spreadsheet application for tests: it records every call in a log and fails the
// calls that the test names, with the cause text "scripted failure". A SaveAs that succeeds
// writes "saved from <input path>" to the file it names.

#include <set>
#include <string>
#include <vector>

#include "automation.h"

namespace tabulon::testdoubles {

class ScriptedBackend : public automation::Backend {
  public:
    // ProgIDs whose creation succeeds.
    std::set<std::string> installed{"Excel.Application"};
    // Calls that fail, as logged: a whole entry ("Open /s/b.xls") or a member only ("SaveAs").
    std::set<std::string> failing;
    // Calls during which the application stops (dies or hangs), named the same way; each entry
    // stops one call.
    std::multiset<std::string> stopping;
    // Every call in order: "CoInitialize", "create <ProgID>", "Visible=0", "DisplayAlerts=0",
    // "Open <path>", "SaveAs <path> <format>", "Close <input path>", "Quit", "CoUninitialize".
    std::vector<std::string> log;
    // The threads per application the run gave (0: none given).
    std::size_t threadsPerApplication = 0;

    void initializeThread() override;
    void uninitializeThread() override;
    std::unique_ptr<automation::Application> createApplication(const std::string& progId) override;
    void setThreadsPerApplication(std::size_t threads) override { threadsPerApplication = threads; }
    std::string missingApplicationNote(
        const automation::AutomationError& lastFailure) const override;

    // Logs `call` and throws `failure` when the script names it, marked as the application
    // stopped when `stopping` names it.
    void perform(const std::string& call, automation::Failure failure);

    // The log with every output's temporary (".~NAME.<8 hex digits>.xlsx", the name a run
    // saves a workbook under until its turn, output_file.h) named by its output NAME; `failing` and
    // `stopping` match the calls named either way.
    std::vector<std::string> logByOutputs() const;

    // How often `entry` occurs in logByOutputs().
    int count(const std::string& entry) const;
};

}  // namespace tabulon::testdoubles
