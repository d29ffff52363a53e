/*
 * Stands in for a spreadsheet application by passing its calls through ScriptedBackend::perform,
 * which logs them and throws where the test's script says so. The application and workbook objects
 * keep only a reference to the backend, so it must outlive them. Tests fill the script's sets
 * before the run and read the log afterwards.
 */
#include "scripted_automation.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "path_text.h"

namespace tabulon::testdoubles {

using automation::AutomationError;
using automation::Failure;

namespace {

class ScriptedWorkbook : public automation::Workbook {
  public:
    ScriptedWorkbook(ScriptedBackend& backend, std::string input)
        : backend_(backend), input_(std::move(input)) {}
    void saveAs(const std::filesystem::path& path, int fileFormat) override {
        backend_.perform("SaveAs " + files::utf8FromPath(path) + " " + std::to_string(fileFormat),
                         Failure::Save);
        // Reached only when perform did not throw, so a scripted SaveAs failure leaves no file
        // behind.
        std::ofstream(path, std::ios::binary) << "saved from " << input_;
    }
    void close() override { backend_.perform("Close " + input_, Failure::Close); }

  private:
    ScriptedBackend& backend_;
    std::string input_;
};

class ScriptedApplication : public automation::Application {
  public:
    explicit ScriptedApplication(ScriptedBackend& backend) : backend_(backend) {}
    void setVisible(bool visible) override {
        backend_.perform(visible ? "Visible=1" : "Visible=0", Failure::Property);
    }
    void setDisplayAlerts(bool alerts) override {
        backend_.perform(alerts ? "DisplayAlerts=1" : "DisplayAlerts=0", Failure::Property);
    }
    std::unique_ptr<automation::Workbook> openWorkbook(const std::filesystem::path& path) override {
        const std::string text = files::utf8FromPath(path);
        backend_.perform("Open " + text, Failure::Open);
        return std::make_unique<ScriptedWorkbook>(backend_, text);
    }
    void quit() override { backend_.perform("Quit", Failure::Quit); }

  private:
    ScriptedBackend& backend_;
};

// Replaces a temporary's name by its output's, leaving the rest of the call alone:
// "/out/.~a.xls.0123abcd.xlsx" becomes "/out/a.xls". Only names behind a path separator match.
std::string byOutput(const std::string& call) {
    static const std::regex temporary(
        R"(([/\\])\.~([^/\\]+)\.([0-9]+-[0-9a-f]{12}\.tabulon-part|[0-9a-f]{8}\.xlsx))");
    return std::regex_replace(call, temporary, "$1$2");
}

}  // namespace

void ScriptedBackend::perform(const std::string& call, Failure failure) {
    // Logged before any throw, so failed calls appear in the log too.
    log.push_back(call);
    // The text before the first space or "=": "Open /s/b.xls" gives "Open", "Visible=0" gives
    // "Visible".
    std::string member = call.substr(0, call.find_first_of(" ="));
    for (const std::string& name : {call, byOutput(call), member}) {
        auto stop = stopping.find(name);
        if (stop == stopping.end()) continue;
        // Erasing by iterator removes a single entry, so a name entered twice stops two calls;
        // names in `failing` stay and fail each matching call.
        stopping.erase(stop);
        throw AutomationError(failure, call + " failed", "the application stopped", true);
    }
    if (failing.count(call) || failing.count(byOutput(call)) || failing.count(member))
        throw AutomationError(failure, call + " failed", "scripted failure");
}

void ScriptedBackend::initializeThread() { perform("CoInitialize", Failure::ThreadSetup); }

// Bypasses perform, so the script cannot make it fail.
void ScriptedBackend::uninitializeThread() { log.push_back("CoUninitialize"); }

std::unique_ptr<automation::Application> ScriptedBackend::createApplication(
    const std::string& progId) {
    // Success here depends on `installed` alone; `failing` and `stopping` are not consulted.
    log.push_back("create " + progId);
    if (!installed.count(progId))
        throw AutomationError(Failure::NotInstalled, "no " + progId, "scripted failure");
    return std::make_unique<ScriptedApplication>(*this);
}

std::string ScriptedBackend::missingApplicationNote(const AutomationError& lastFailure) const {
    return std::string("\nnote: ") + lastFailure.what();
}

std::vector<std::string> ScriptedBackend::logByOutputs() const {
    std::vector<std::string> named;
    for (const std::string& call : log) named.push_back(byOutput(call));
    return named;
}

int ScriptedBackend::count(const std::string& entry) const {
    // Compares whole entries after renaming, so `entry` must use the output's name, not the
    // temporary's.
    const std::vector<std::string> named = logByOutputs();
    return static_cast<int>(std::count(named.begin(), named.end(), entry));
}

}  // namespace tabulon::testdoubles
