#include "xls_to_xlsx.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "pellkit.h"
#include "run_common.h"
#include "run_failure.h"
#include "run_folders.h"
#include "run_outputs.h"

namespace tabulon {

using automation::Application;
using automation::AutomationError;
using automation::Backend;

namespace {

namespace fs = std::filesystem;

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool hasXlsxExtension(const std::string& path) {
    std::string ext = utf8Text(fsPath(path).extension());
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext == ".xlsx";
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

// The run's one application instance; asked to quit once, at the latest when the run ends.
class ApplicationInstance {
  public:
    explicit ApplicationInstance(std::unique_ptr<Application> app) : app_(std::move(app)) {}
    ~ApplicationInstance() { quit(); }
    ApplicationInstance(const ApplicationInstance&) = delete;
    ApplicationInstance& operator=(const ApplicationInstance&) = delete;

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
        std::vector<std::string> files;
        try {
            files = listInputs(folders_, {"xlsx", "xls"});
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
    // Everything between the apartment's set-up and its tear-down; false on an early end.
    bool convertAll(const std::vector<std::string>& files) {
        ThreadApartment apartment(backend_);
        std::unique_ptr<Application> created = createApplication();
        if (!created) return false;
        ApplicationInstance app(std::move(created));
        try {
            app->setVisible(false);
            app->setDisplayAlerts(false);
        } catch (const AutomationError& e) {
            applicationMissing(e);
            return false;
        }
        for (const std::string& input : files) {
            try {
                if (!convertOne(*app, input)) return false;
            } catch (const RunFailure& failure) {
                host_.showMessage(failure.title(), failure.text());
                return false;
            } catch (const std::exception& e) {
                fail("转换失败: " + input + ": " + e.what());
                return false;
            }
        }
        app.quit();
        return true;
    }

    std::unique_ptr<Application> createApplication() {
        std::unique_ptr<AutomationError> last;
        for (const char* progId : kSpreadsheetProgIds) {
            try {
                return backend_.createApplication(progId);
            } catch (const AutomationError& e) {
                last = std::make_unique<AutomationError>(e);
            }
        }
        applicationMissing(*last);
        return nullptr;
    }

    // False when the run ends at this file.
    bool convertOne(Application& app, const std::string& input) {
        // With the save folder as the source folder, a.xls is saved as a.xlsx over the a.xlsx
        // beside it, as a rerun overwrites its own earlier outputs; that file already holds
        // this run's output and is not converted again.
        if (outputs_.isTaken(fsPath(input))) return true;
        host_.setStatus(input);
        const std::string output = utf8Text(mirroredPath(fsPath(input), folders_));
        std::filesystem::path folder = fsPath(output).parent_path();
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            fail("无法创建输出文件夹 " + utf8Text(folder) + ": " + ec.message());
            return false;
        }
        std::unique_ptr<automation::Workbook> workbook = open(app, input);
        if (!workbook) return host_.askYesNo(kErrTitle, kSkipUnreadable);
        const fs::path savePath = outputs_.claim(fsPath(xlsxSavePath(input, output)));
        if (isSameFile(input, utf8Text(savePath))) return saveInPlace(*workbook, savePath);
        try {
            workbook->saveAs(utf8Text(savePath), automation::kOpenXmlWorkbook);
            workbook->close();
        } catch (const AutomationError&) {
            host_.showMessage(kErrTitle, kXlsxSaveFailed);
            return false;
        }
        ++result_.converted;
        return true;
    }

    // An .xlsx input saved into its own folder replaces itself: the workbook is saved beside it
    // under a free name, closed, and renamed over the input only once whole.
    bool saveInPlace(automation::Workbook& workbook, const fs::path& input) {
        const fs::path staging = inPlaceStagingPath(input);
        std::error_code ec;
        try {
            workbook.saveAs(utf8Text(staging), automation::kOpenXmlWorkbook);
            workbook.close();
        } catch (const AutomationError&) {
            fs::remove(staging, ec);
            host_.showMessage(kErrTitle, kXlsxSaveFailed);
            return false;
        }
        fs::rename(staging, input, ec);
        if (ec) {
            std::error_code ignored;
            fs::remove(staging, ignored);
            fail(std::string(kXlsxSaveFailed) + "\n" + utf8Text(input) + ": " + ec.message());
            return false;
        }
        ++result_.converted;
        return true;
    }

    // The opened workbook, or null when the file cannot be read as one. An empty file is no
    // workbook, although some applications open it as a blank one without a complaint.
    static std::unique_ptr<automation::Workbook> open(Application& app, const std::string& input) {
        std::error_code ec;
        if (std::filesystem::file_size(fsPath(input), ec) == 0 && !ec) return nullptr;
        try {
            return app.openWorkbook(input);
        } catch (const AutomationError&) {
            return nullptr;
        }
    }

    void applicationMissing(const AutomationError& cause) {
        host_.showMessage(kErrTitle, kApplicationMissing + backend_.missingApplicationNote(cause));
    }

    void fail(const std::string& text) { host_.showMessage(kErrTitle, text); }

    const XlsToXlsxOptions& options_;
    RunHost& host_;
    Backend& backend_;
    RunFolders folders_;
    RunOutputs outputs_;
    XlsToXlsxResult result_;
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
