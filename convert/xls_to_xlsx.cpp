#include "xls_to_xlsx.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "messages.h"
#include "output_file.h"
#include "path_text.h"
#include "run_common.h"
#include "run_failure.h"
#include "run_folders.h"
#include "run_outputs.h"
#include "run_pool.h"
#include "usable_cores.h"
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

bool isSameFile(const fs::path& a, const fs::path& b) {
    if (a == b) return true;
    std::error_code ec;
    return fs::equivalent(a, b, ec);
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

// One application instance of the run; each is asked to quit once, at the latest when the run
// ends. A fresh one replaces it after the application stopped.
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

// The first application start of a run to end, on whichever worker: the run's first file waits
// for it, and a failed one ends the run before any file, as when no application is installed.
class FirstStart {
  public:
    // The first call counts; a start that failed gives its failure.
    void ended(std::optional<AutomationError> failure) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (over_) return;
        over_ = true;
        failure_ = std::move(failure);
        changed_.notify_all();
    }

    // Waits for the first start to end; throws its failure as NoApplication. Every worker's
    // start ends (each within the backend's own time limit), so the wait does too.
    void awaitSuccess() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return over_; });
        if (failure_) throw NoApplication{*failure_};
    }

    // Why the run has no application at all.
    struct NoApplication {
        AutomationError cause;
    };

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool over_ = false;
    std::optional<AutomationError> failure_;
};

// How one workbook's conversion ended on its worker, kept for its turn.
struct ConvertedFile {
    enum class Kind { Saved, AlreadyWritten, Unopenable, Failed } kind = Kind::Failed;
    std::filesystem::path target;  // Saved: the name it is saved for (a collision adds "_2")
    output::FinishedOutput saved;  // Saved: the whole workbook under a temporary name
    std::string text;              // Failed: the box text
    std::string cause;  // Failed, Unopenable: the system's or the reader's words, after the text
};

class XlsToXlsxRun {
  public:
    XlsToXlsxRun(const XlsToXlsxOptions& options, RunHost& host, Backend& backend,
                 RunOutcome& outcome)
        : options_(options), host_(host), backend_(backend), outcome_(outcome) {}

    // True when the run came to its end message; throws the RunFailure that ends it.
    bool run() {
        checkFolders(options_.sourceFolder, options_.saveFolder);
        folders_ = absoluteFolders(options_.sourceFolder, options_.saveFolder);
        const std::vector<fs::path> files =
            runInputs(options_.inputs, folders_, {"xlsx", "xls"}, host_);
        auto start = std::chrono::steady_clock::now();
        try {
            if (!convertAll(files)) return false;
        } catch (const AutomationError& e) {
            // Only the apartment set-up gets here; every later call is handled where it is made.
            throw RunFailure(automationUnavailableText(e.what()));
        }
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        host_.setStatus(endMessage(outcome_.converted, elapsed.count()));
        return true;
    }

  private:
    // Everything between the apartment's set-up and its tear-down; false when the user ends the
    // run at a workbook that cannot be opened. Every instance starts at once, each on the worker
    // that keeps it (on this thread when there is one), before that worker takes a file: a worker
    // whose office is ready takes the next file while the others still start. The first file
    // waits for the first start to end. Each instance quits on its worker once no file is left
    // for it; every instance is asked to quit, and the apartment torn down, before a failure's
    // box shows.
    bool convertAll(const std::vector<fs::path>& files) {
        ThreadApartment apartment(backend_);
        std::vector<ApplicationInstance> apps(
            applicationsFor(files.size(), options_.jobs, backend_.instancesAtOnce()));
        backend_.setThreadsPerApplication(std::max<std::size_t>(1, usableCores() / apps.size()));
        FirstStart firstStart;
        std::vector<std::optional<ConvertedFile>> converted(files.size());
        std::size_t inTurn = 0;
        PoolSteps steps;
        steps.host = &host_;
        steps.prepare = [&](std::size_t worker) { firstStart.ended(startFailure(apps[worker])); };
        // A worker with no file left quits its instance, at the same time as the others do.
        steps.release = [&](std::size_t worker) { apps[worker].quit(); };
        steps.begin = [&](std::size_t index) {
            if (index == 0) firstStart.awaitSuccess();
            inTurn = index;
            announceFileInWork(host_, files, index);
        };
        steps.convert = [&](std::size_t index, FileWork& work) {
            const ConversionSpan span(host_, index);
            converted[index] = convertOne(apps[work.worker()], files[index], work);
        };
        steps.finish = [&](std::size_t index) {
            FileResult result = finishOne(files[index], *converted[index]);
            converted[index].reset();
            host_.fileFinished(index, result.end);
            if (result.failure) throw *result.failure;
            return result.goOn;
        };
        steps.drop = [&](std::size_t index) { converted[index].reset(); };
        bool complete = false;
        try {
            complete = runPool(files.size(), {apps.size(), usableCores()}, steps);
            // An empty list has no first file to wait for the start.
            firstStart.awaitSuccess();
        } catch (const FirstStart::NoApplication& none) {
            throw RunFailure(kApplicationMissing + backend_.missingApplicationNote(none.cause));
        } catch (const RunFailure&) {
            throw;
        } catch (const std::exception& e) {
            // The host failed (the window gone, say): the run ends at the file in its turn.
            const std::string text =
                workbookNotConvertedText(files::utf8FromPath(files[inTurn]), e.what());
            host_.fileFinished(inTurn, {FileStatus::Failed, {}, {}, text});
            throw RunFailure(text);
        }
        // Whatever a worker has not quit (the run ended on this thread) quits as `apps` goes.
        return complete;
    }

    // Puts into `app` a fresh application, hidden and silent, created from the first ProgID that
    // gives one; a previous one is asked to quit first. Throws the last creation failure of an
    // application that is there (not one that is simply not installed, when there is such a
    // failure), or the failure to set a property (the new application is in `app` then, to be
    // quit).
    void startApplication(ApplicationInstance& app) {
        app.quit();
        std::unique_ptr<AutomationError> last;
        for (const char* progId : kSpreadsheetProgIds) {
            try {
                app.replace(backend_.createApplication(progId));
                break;
            } catch (const AutomationError& e) {
                if (!last || e.failure() != automation::Failure::NotInstalled ||
                    last->failure() == automation::Failure::NotInstalled)
                    last = std::make_unique<AutomationError>(e);
            }
        }
        if (!app) throw *last;
        app->setVisible(false);
        app->setDisplayAlerts(false);
    }

    // startApplication on a worker of the run: its failure, with `app` left empty, so that the
    // worker's first file tries once more and fails with the file named.
    std::optional<AutomationError> startFailure(ApplicationInstance& app) noexcept {
        try {
            startApplication(app);
            return std::nullopt;
        } catch (const AutomationError& e) {
            app.quit();
            return e;
        } catch (const std::exception& e) {
            app.quit();
            return AutomationError(automation::Failure::StartFailed, "cannot start the application",
                                   e.what());
        }
    }

    // On a worker: the workbook saved by the worker's own instance into a temporary beside its
    // output. Never calls the host.
    ConvertedFile convertOne(ApplicationInstance& app, const fs::path& input, FileWork& work) {
        // With the save folder as the source folder, a.xls is saved as a.xlsx over the a.xlsx
        // beside it, as a rerun overwrites its own earlier outputs; that file then holds this
        // run's output and is not converted again (finishOne has the last word).
        if (wasWritten(input)) return ended(ConvertedFile::Kind::AlreadyWritten);
        ConvertedFile file;
        try {
            const fs::path output = mirroredPath(input, folders_);
            const fs::path folder = output.parent_path();
            std::error_code ec;
            work.createFolders(folder, ec);
            if (ec)
                return ended(ConvertedFile::Kind::Failed,
                             folderFailureText(kSaveFolderNotCreated, files::utf8FromPath(folder),
                                               ec.message()));
            if (std::optional<std::string> refusal = refusalOfInput(input))
                return ended(ConvertedFile::Kind::Unopenable, {}, *refusal);
            file.target = xlsxSavePath(input, output);
            try {
                file.saved = output::OutputFile(file.target, output::TemporaryForm::Xlsx).finish();
            } catch (const output::OutputError& e) {
                return ended(ConvertedFile::Kind::Failed,
                             withWriteCause(kXlsToXlsxSaveFailed, e.fault(), e.systemMessage()),
                             e.what());
            }
            file.kind = convertRetrying(app, input, file.saved.temporary(), file);
        } catch (const std::exception& e) {
            return ended(ConvertedFile::Kind::Failed,
                         workbookNotConvertedText(files::utf8FromPath(input), e.what()));
        }
        return file;
    }

    // The file converted by the application. When the application stops during it (its process
    // died or hung past its time limit), the file is tried once more with a fresh application;
    // a file that stops that one as well is unreadable (the skip question, with the cause), and
    // the next file gets a fresh application. When no fresh one starts, the run ends with the
    // office-stopped message. An instance whose start failed tries once more here.
    ConvertedFile::Kind convertRetrying(ApplicationInstance& app, const fs::path& input,
                                        const fs::path& savePath, ConvertedFile& file) {
        if (!app) {
            try {
                startApplication(app);
            } catch (const AutomationError& e) {
                file.text = kApplicationMissing + backend_.missingApplicationNote(e);
                return ConvertedFile::Kind::Failed;
            }
        }
        try {
            return convertWith(*app, input, savePath, file);
        } catch (const AutomationError&) {
            // the application stopped; start over below
        }
        for (bool retried = false;; retried = true) {
            try {
                startApplication(app);
            } catch (const AutomationError& e) {
                file.text = officeStoppedText(files::utf8FromPath(input), e.what());
                return ConvertedFile::Kind::Failed;
            }
            if (retried) return ConvertedFile::Kind::Unopenable;
            try {
                return convertWith(*app, input, savePath, file);
            } catch (const AutomationError& e) {
                file.cause = e.what();
            }
        }
    }

    // Open, SaveAs (FileFormat 51) and Close. Throws AutomationError only when the application
    // stopped during a call; keeps the application's words for a failed save.
    ConvertedFile::Kind convertWith(Application& app, const fs::path& input,
                                    const fs::path& savePath, ConvertedFile& file) {
        std::unique_ptr<automation::Workbook> workbook;
        try {
            workbook = app.openWorkbook(input);
        } catch (const AutomationError& e) {
            if (e.applicationStopped()) throw;
            file.cause = e.what();
            return ConvertedFile::Kind::Unopenable;
        }
        try {
            workbook->saveAs(savePath, automation::kOpenXmlWorkbook);
            workbook->close();
        } catch (const AutomationError& e) {
            if (e.applicationStopped()) throw;
            file.text = withWriteCause(kXlsToXlsxSaveFailed, e.writeFault(), e.what());
            file.cause = e.what();
            return ConvertedFile::Kind::Failed;
        }
        return ConvertedFile::Kind::Saved;
    }

    // Whether the run goes on after a file, how the file ended, and the failure that ends the
    // run at it.
    struct FileResult {
        bool goOn = false;
        FileEnd end;
        std::optional<RunFailure> failure = std::nullopt;
    };

    // On the run's thread, in list order: the question, the message or the output put in place.
    FileResult finishOne(const fs::path& input, ConvertedFile& file) {
        if (file.kind == ConvertedFile::Kind::AlreadyWritten || wasWritten(input)) {
            file.saved.discard();
            return {true, {FileStatus::Skipped, {}, {}, "already written by this run"}};
        }
        switch (file.kind) {
            case ConvertedFile::Kind::Unopenable: {
                const std::string question = skipQuestion(file.cause);
                const bool skip = host_.askYesNo(kErrTitle, question);
                return {skip, {skip ? FileStatus::Skipped : FileStatus::Failed, {}, {}, question}};
            }
            case ConvertedFile::Kind::Failed:
                return endWith(file.text, file.cause);
            case ConvertedFile::Kind::AlreadyWritten:
            case ConvertedFile::Kind::Saved:
                break;
        }
        std::filesystem::path target;
        try {
            std::lock_guard<std::mutex> lock(outputsMutex_);
            target = outputs_.claim(file.target);
            file.saved.commit(target);
        } catch (const output::OutputError& e) {
            const std::string cause = "cannot write " + e.path() + ": " + e.systemMessage();
            return endWith(withWriteCause(kXlsToXlsxSaveFailed, e.fault(), cause), cause);
        }
        ++outcome_.converted;
        return {true, {FileStatus::Converted, {files::utf8FromPath(target)}, {}, {}}};
    }

    // The failure that ends the run at this file.
    static FileResult endWith(const std::string& text, const std::string& cause) {
        RunFailure failure(text, cause);
        return {false, {FileStatus::Failed, {}, {}, failure.textWithCause()}, failure};
    }

    // A file that ended without a workbook saved.
    static ConvertedFile ended(ConvertedFile::Kind kind, const std::string& text = {},
                               const std::string& cause = {}) {
        ConvertedFile file;
        file.kind = kind;
        file.text = text;
        file.cause = cause;
        return file;
    }

    // True once a file of this run has been put in place under `input`'s name.
    bool wasWritten(const fs::path& input) {
        std::lock_guard<std::mutex> lock(outputsMutex_);
        return outputs_.isTaken(input);
    }

    const XlsToXlsxOptions& options_;
    RunHost& host_;
    Backend& backend_;
    RunOutcome& outcome_;
    RunFolders folders_;
    std::mutex outputsMutex_;  // outputs_ is read by the workers
    RunOutputs outputs_;
};

}  // namespace

fs::path xlsxSavePath(const fs::path& inputPath, const fs::path& mirroredOutput) {
    fs::path saved = mirroredOutput;
    if (endsWith(files::utf8FromPath(inputPath.filename()), "xls")) return saved += "x";
    if (!hasXlsxExtension(inputPath) && isSameFile(inputPath, mirroredOutput))
        return saved += ".xlsx";
    return saved;
}

std::size_t applicationsFor(std::size_t files, std::size_t jobs, std::size_t backendMost) {
    const std::size_t worthStarting = (files + kFilesPerApplication - 1) / kFilesPerApplication;
    return std::max<std::size_t>(1, std::min({worthStarting, filesAtOnce(jobs), backendMost}));
}

RunOutcome runXlsToXlsx(const XlsToXlsxOptions& options, RunHost& host, Backend& backend) {
    return runUntilFailure(host, [&](RunOutcome& outcome) {
        return XlsToXlsxRun(options, host, backend, outcome).run();
    });
}

}  // namespace tabulon
