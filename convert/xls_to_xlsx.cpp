#include "xls_to_xlsx.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "pellkit.h"
#include "run_common.h"
#include "run_failure.h"
#include "run_folders.h"
#include "run_outputs.h"
#include "write_cause.h"
#include "xls_to_xlsx_input.h"

namespace tabulon {

using automation::Application;
using automation::AutomationError;
using automation::Backend;

namespace fs = std::filesystem;

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool isSameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code ec;
    return std::filesystem::equivalent(fsPath(a), fsPath(b), ec);
}

// The thread's automation apartment, torn down exactly once on every way out.
class ThreadApartment {
  public:
    explicit ThreadApartment(Backend& backend) : backend_(backend) { backend_.initializeThread(); }
    ~ThreadApartment() { backend_.uninitializeThread(); }
    ThreadApartment(const ThreadApartment&) = delete;
    ThreadApartment& operator=(const ThreadApartment&) = delete;

  private:
    Backend& backend_;
};

// A free name beside `file` for the workbook saved in its place, so that the application never
// writes onto the file it has open.
fs::path inPlaceStagingPath(const fs::path& file) {
    for (int number = 1;; ++number) {
        fs::path candidate = file.parent_path() / fsPath(".~tabulon-" + std::to_string(number) +
                                                         "-" + utf8Text(file.filename()));
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
    }
}

// The run's application instance; each is asked to quit once, at the latest when the run ends.
// A fresh one replaces it after the application stopped.
class ApplicationInstance {
  public:
    ApplicationInstance() = default;
    ~ApplicationInstance() { quit(); }
    ApplicationInstance(const ApplicationInstance&) = delete;
    ApplicationInstance& operator=(const ApplicationInstance&) = delete;

    // Takes `app`, which follows a quit() of the one held before.
    void replace(std::unique_ptr<Application> app) { app_ = std::move(app); }
    explicit operator bool() const { return app_ != nullptr; }
    Application& operator*() { return *app_; }
    Application* operator->() { return app_.get(); }

    // A failing Quit changes nothing for the files saved; the instance is released either way.
    void quit() {
        if (!app_) return;
        try {
            app_->quit();
        } catch (const AutomationError&) {
        }
        app_.reset();
    }

  private:
    std::unique_ptr<Application> app_;
};

class XlsToXlsxRun {
  public:
    XlsToXlsxRun(const XlsToXlsxOptions& options, RunHost& host, Backend& backend)
        : options_(options), host_(host), backend_(backend) {}

    XlsToXlsxResult run() {
        if (!checkFolders(options_.sourceFolder, options_.saveFolder, host_)) return result_;
        folders_ = absoluteFolders(options_.sourceFolder, options_.saveFolder);
        std::vector<std::string> files = options_.inputs;
        try {
            if (files.empty()) files = listInputs(folders_, {"xlsx", "xls"});
        } catch (const pellkit::ListError& e) {
            fail(std::string("无法列出源文件夹中的文件: ") + e.what());
            return result_;
        }
        auto start = std::chrono::steady_clock::now();
        try {
            if (!convertAll(files)) return result_;
        } catch (const AutomationError& e) {
            // Only the apartment set-up gets here; every later call is handled where it is made.
            fail(std::string("无法初始化自动化组件: ") + e.what());
            return result_;
        }
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        result_.complete = true;
        host_.setStatus(endMessage(result_.converted, elapsed.count()));
        return result_;
    }

  private:
    struct Outcome {
        enum class Kind { Saved, Unopenable, SaveFailed } kind;
        std::string saveFailure;  // for SaveFailed: the box text with the cause of the failure
    };

    // Whether the run goes on after a file, and how the file ended.
    struct FileResult {
        bool goOn = false;
        FileEnd end;
    };

    // Everything between the apartment's set-up and its tear-down; false on an early end.
    bool convertAll(const std::vector<std::string>& files) {
        ThreadApartment apartment(backend_);
        ApplicationInstance app;
        try {
            startApplication(app);
        } catch (const AutomationError& e) {
            applicationMissing(e);
            return false;
        }
        for (std::size_t index = 0; index < files.size(); ++index) {
            const std::string& input = files[index];
            host_.fileStarted(index, files.size(), input);
            FileResult result;
            try {
                result = convertOne(app, input);
            } catch (const RunFailure& failure) {
                host_.showMessage(failure.title(), failure.text());
                result = {false, {FileStatus::Failed, {}, {}, failure.text()}};
            } catch (const std::exception& e) {
                result = failed("转换失败: " + input + ": " + e.what());
            }
            host_.fileFinished(index, result.end);
            if (!result.goOn) return false;
        }
        app.quit();
        return true;
    }

    // Puts into `app` a fresh application, hidden and silent, created from the first ProgID that
    // gives one; a previous one is asked to quit first. Throws the last creation failure, or the
    // failure to set a property (the new application is in `app` then, to be quit).
    void startApplication(ApplicationInstance& app) {
        app.quit();
        std::unique_ptr<AutomationError> last;
        for (const char* progId : kSpreadsheetProgIds) {
            try {
                app.replace(backend_.createApplication(progId));
                break;
            } catch (const AutomationError& e) {
                last = std::make_unique<AutomationError>(e);
            }
        }
        if (!app) throw *last;
        app->setVisible(false);
        app->setDisplayAlerts(false);
    }

    FileResult convertOne(ApplicationInstance& app, const std::string& input) {
        // With the save folder as the source folder, a.xls is saved as a.xlsx over the a.xlsx
        // beside it, as a rerun overwrites its own earlier outputs; that file already holds
        // this run's output and is not converted again.
        if (outputs_.isTaken(fsPath(input)))
            return {true, {FileStatus::Skipped, {}, {}, "already written by this run"}};
        host_.setStatus(input);
        const std::string output = utf8Text(mirroredPath(fsPath(input), folders_));
        std::filesystem::path folder = fsPath(output).parent_path();
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) return failed("无法创建输出文件夹 " + utf8Text(folder) + ": " + ec.message());
        if (!isFitForTheApplication(input)) return skipOrEnd();
        // An .xlsx input saved into its own folder replaces itself: the workbook is saved beside
        // it under a free name and renamed over the input only once whole.
        const fs::path target = outputs_.claim(fsPath(xlsxSavePath(input, output)));
        const bool inPlace = isSameFile(input, utf8Text(target));
        const fs::path savePath = inPlace ? inPlaceStagingPath(target) : target;
        std::optional<Outcome> outcome = convertRetrying(app, input, utf8Text(savePath));
        if (inPlace && outcome && outcome->kind == Outcome::Kind::Saved) {
            fs::rename(savePath, target, ec);
            if (ec) {
                std::error_code ignored;
                fs::remove(savePath, ignored);
                return failed(std::string(kXlsxSaveFailed) + "\n" + utf8Text(target) + ": " +
                              ec.message());
            }
        } else if (inPlace) {
            std::error_code ignored;
            fs::remove(savePath, ignored);
        }
        if (!outcome) return {false, {FileStatus::Failed, {}, {}, lastFailure_}};
        switch (outcome->kind) {
            case Outcome::Kind::Unopenable:
                return skipOrEnd();
            case Outcome::Kind::SaveFailed:
                host_.showFailure(kErrTitle, outcome->saveFailure, saveFailure_);
                return {false,
                        {FileStatus::Failed,
                         {},
                         {},
                         withSystemCause(outcome->saveFailure, saveFailure_)}};
            case Outcome::Kind::Saved:
                break;
        }
        ++result_.converted;
        return {true, {FileStatus::Converted, {utf8Text(target)}, {}, {}}};
    }

    // The user's answer to the question for a file the application cannot open.
    FileResult skipOrEnd() {
        const bool skip = host_.askYesNo(kErrTitle, kSkipUnreadable);
        return {skip, {skip ? FileStatus::Skipped : FileStatus::Failed, {}, {}, kSkipUnreadable}};
    }

    FileResult failed(const std::string& text) {
        fail(text);
        return {false, {FileStatus::Failed, {}, {}, text}};
    }

    // The file converted by the application. When the application stops during it (its process
    // died or hung), which says nothing about the file, the file is tried once more with a fresh
    // application; when that stops as well, or no fresh one starts, the run ends with the
    // office-stopped message (nullopt): never a skip.
    std::optional<Outcome> convertRetrying(ApplicationInstance& app, const std::string& input,
                                           const std::string& savePath) {
        try {
            return convertWith(*app, input, savePath);
        } catch (const AutomationError&) {
            // the application stopped; start over below
        }
        try {
            startApplication(app);
            return convertWith(*app, input, savePath);
        } catch (const AutomationError& e) {
            fail(kOfficeStopped + input + "\n" + e.what());
            return std::nullopt;
        }
    }

    // Open, SaveAs (FileFormat 51) and Close. Throws AutomationError only when the application
    // stopped during a call; keeps the application's words for a failed save.
    Outcome convertWith(Application& app, const std::string& input, const std::string& savePath) {
        std::unique_ptr<automation::Workbook> workbook;
        try {
            workbook = app.openWorkbook(input);
        } catch (const AutomationError& e) {
            if (e.applicationStopped()) throw;
            return {Outcome::Kind::Unopenable, {}};
        }
        try {
            workbook->saveAs(savePath, automation::kOpenXmlWorkbook);
            workbook->close();
        } catch (const AutomationError& e) {
            if (e.applicationStopped()) throw;
            saveFailure_ = e.what();
            return {Outcome::Kind::SaveFailed,
                    withWriteCause(kXlsxSaveFailed, e.writeFault(), e.what())};
        }
        return {Outcome::Kind::Saved, {}};
    }

    void applicationMissing(const AutomationError& cause) {
        host_.showMessage(kErrTitle, kApplicationMissing + backend_.missingApplicationNote(cause));
    }

    void fail(const std::string& text) {
        lastFailure_ = text;
        host_.showMessage(kErrTitle, text);
    }

    const XlsToXlsxOptions& options_;
    RunHost& host_;
    Backend& backend_;
    XlsToXlsxResult result_;
    RunFolders folders_;
    RunOutputs outputs_;
    std::string lastFailure_;
    std::string saveFailure_;
};

}  // namespace

std::string xlsxSavePath(const std::string& inputPath, const std::string& mirroredOutput) {
    if (endsWith(inputPath, "xls")) return mirroredOutput + "x";
    if (!hasXlsxExtension(inputPath) && isSameFile(inputPath, mirroredOutput))
        return mirroredOutput + ".xlsx";
    return mirroredOutput;
}

XlsToXlsxResult runXlsToXlsx(const XlsToXlsxOptions& options, RunHost& host, Backend& backend) {
    return XlsToXlsxRun(options, host, backend).run();
}

}  // namespace tabulon
