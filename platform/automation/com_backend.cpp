#include "com_backend.h"

#include <objbase.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <system_error>

#include "com_dispatch.h"
#include "com_process.h"
#include "excel_file_formats.h"
#include "excel_path_limit.h"
#include "office_timeout.h"
#include "path_text.h"
#include "saved_workbook_check.h"

namespace tabulon::automation {

namespace {

using com::Dispatch;

// msoAutomationSecurityForceDisable: workbooks opened by automation never run their macros.
constexpr std::int32_t kForceDisableMacros = 3;

class ComApplication;

class ComWorkbook : public Workbook {
  public:
    ComWorkbook(Dispatch workbook, ComApplication& application)
        : workbook_(std::move(workbook)), application_(application) {}
    // A workbook whose conversion failed before its Close is closed unsaved, so that the
    // instance holds no workbook of ours when it is asked to quit.
    ~ComWorkbook() override;
    ComWorkbook(const ComWorkbook&) = delete;
    ComWorkbook& operator=(const ComWorkbook&) = delete;

    // The application saves straight into the temporary it is handed (an .xlsx name beside
    // the output, output_file.h); it keeps the file open until the workbook is closed, so the
    // file is checked in close().
    void saveAs(const std::filesystem::path& path, int fileFormat) override;
    void close() override;

  private:
    Dispatch workbook_;
    ComApplication& application_;
    std::filesystem::path saved_;  // the file the application was asked to save into
    bool closed_ = false;
};

class ComApplication : public Application {
  public:
    ComApplication(Dispatch application, std::unique_ptr<com::InstanceProcess> process,
                   std::chrono::milliseconds callTimeout)
        : application_(std::move(application)),
          process_(std::move(process)),
          callTimeout_(callTimeout),
          fileTimeout_(callTimeout) {}

    // An instance that was running before we asked for it is the user's: never hidden.
    void setVisible(bool visible) override {
        if (!process_->startedByUs()) return;
        watched(callTimeout_, Failure::Property, "Visible",
                [&] { application_.put("Visible", visible, Failure::Property); });
    }
    void setDisplayAlerts(bool displayAlerts) override {
        watched(callTimeout_, Failure::Property, "DisplayAlerts",
                [&] { application_.put("DisplayAlerts", displayAlerts, Failure::Property); });
    }

    std::unique_ptr<Workbook> openWorkbook(const std::filesystem::path& file) override {
        const std::string path = files::utf8FromPath(file);  // as the application is handed it
        if (std::optional<std::string> refusal = excelPathRefusal(path))
            throw AutomationError(Failure::Open, "Open", *refusal);
        std::error_code ec;
        const std::uintmax_t bytes = std::filesystem::file_size(file, ec);
        fileTimeout_ = officeCallTimeout(callTimeout_, ec ? 0 : bytes);
        std::optional<Dispatch> workbook;
        watched(fileTimeout_, Failure::Open, "Open", [&] {
            if (!macrosDisabled_) {
                // Not every application has the property (older WPS); there macros stay as it
                // sets.
                try {
                    application_.put("AutomationSecurity", kForceDisableMacros, Failure::Property);
                } catch (const AutomationError& e) {
                    if (e.applicationStopped()) throw;
                }
                macrosDisabled_ = true;
            }
            Dispatch workbooks = application_.getObject("Workbooks", Failure::Open);
            workbook.emplace(workbooks.callForObject(workbooksOpenCall(path), Failure::Open));
            refuseImportedData(*workbook, path);
        });
        return std::make_unique<ComWorkbook>(std::move(*workbook), *this);
    }

    // Quits only an instance we started, and only while it holds no workbook and no user has
    // taken it over (a file double-clicked may open in an automation instance): Quit with
    // alerts off would discard their work unasked. One we did not start keeps running.
    void quit() override {
        if (!process_->startedByUs()) {
            // The user's instance gets its alerts back (Excel's default), and is left running.
            watched(callTimeout_, Failure::Quit, "DisplayAlerts",
                    [&] { application_.put("DisplayAlerts", true, Failure::Quit); });
            return;
        }
        watched(callTimeout_, Failure::Quit, "Quit", [&] {
            const std::int32_t open = application_.getObject("Workbooks", Failure::Quit)
                                          .getNumber("Count", Failure::Quit);
            const std::int32_t userControl = application_.getNumber("UserControl", Failure::Quit);
            if (open != 0 || userControl != 0)
                throw AutomationError(Failure::Quit, "Quit",
                                      "the instance holds " + std::to_string(open) +
                                          " workbook(s) or is in the user's hands; left running");
            application_.getObject("Application", Failure::Quit)
                .call({"Quit", {}, {}}, Failure::Quit);
        });
    }

    // Runs `call` on the application with the watchdog armed for `limit`: a call that does not
    // return in time ends the instance's process and fails as the application stopped.
    void watched(std::chrono::milliseconds limit, Failure failure, const std::string& member,
                 const std::function<void()>& call) {
        process_->arm(limit);
        try {
            call();
        } catch (const AutomationError& e) {
            if (process_->disarm()) throw stopped(limit, failure, member);
            throw;
        }
        if (process_->disarm()) throw stopped(limit, failure, member);
    }

    std::chrono::milliseconds fileTimeout() const { return fileTimeout_; }

  private:
    static AutomationError stopped(std::chrono::milliseconds limit, Failure failure,
                                   const std::string& member) {
        return AutomationError(
            failure, member,
            "no answer within " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) +
                " s; the application was stopped",
            true);
    }

    // With alerts off, Excel opens text named .xls (CSV, HTML, damaged bytes read as text) as
    // imported data instead of failing: such a document is closed unsaved and its Open fails.
    static void refuseImportedData(Dispatch& workbook, const std::string& path) {
        std::int32_t format = 0;
        try {
            format = workbook.getNumber("FileFormat", Failure::Open);
        } catch (const AutomationError& e) {
            if (e.applicationStopped()) throw;
            return;  // an application without the property cannot tell; the workbook is kept
        }
        if (isExcelWorkbookFormat(format)) return;
        try {
            workbook.call({"Close", {false}, {}}, Failure::Close);
        } catch (const AutomationError&) {
        }
        throw AutomationError(Failure::Open, path,
                              "not an Excel workbook (file format " + std::to_string(format) + ")");
    }

    Dispatch application_;
    std::unique_ptr<com::InstanceProcess> process_;
    std::chrono::milliseconds callTimeout_, fileTimeout_;
    bool macrosDisabled_ = false;
};

void ComWorkbook::saveAs(const std::filesystem::path& file, int fileFormat) {
    const std::string path = files::utf8FromPath(file);  // as the application is handed it
    if (std::optional<std::string> refusal = excelPathRefusal(path))
        throw AutomationError(Failure::Save, "SaveAs", *refusal);
    saved_ = file;
    application_.watched(application_.fileTimeout(), Failure::Save, "SaveAs", [&] {
        workbook_.call({"SaveAs", {path}, {{"FileFormat", std::int32_t{fileFormat}}}},
                       Failure::Save);
    });
}

ComWorkbook::~ComWorkbook() {
    if (closed_) return;
    try {
        application_.watched(application_.fileTimeout(), Failure::Close, "Close", [&] {
            workbook_.call({"Close", {false}, {}}, Failure::Close);
        });
    } catch (const AutomationError&) {
        // An instance that keeps it is not asked to quit; it ends with our process (the job).
    }
}

void ComWorkbook::close() {
    application_.watched(application_.fileTimeout(), Failure::Close, "Close", [&] {
        workbook_.call({"Close", {}, {}}, Failure::Close);
    });
    closed_ = true;
    if (!saved_.empty()) checkSavedWorkbook(saved_);
}

// The instance's process by its main window; 0 where the application has no Hwnd.
DWORD processOfMainWindow(Dispatch& application) {
    try {
        const std::int32_t window = application.getNumber("Hwnd", Failure::StartFailed);
        DWORD processId = 0;
        GetWindowThreadProcessId(reinterpret_cast<HWND>(static_cast<INT_PTR>(window)), &processId);
        return processId;
    } catch (const AutomationError&) {
        return 0;
    }
}

// The apartment's message filter: a call that the application rejects as busy is retried by
// COM itself after a delay, for kBusyRetryLimit in all; incoming calls are handled as usual.
class RetryingMessageFilter : public IMessageFilter {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid != IID_IUnknown && riid != IID_IMessageFilter) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IMessageFilter*>(this);
        return S_OK;
    }
    // Lives as long as the backend, which revokes it first.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override {
        return SERVERCALL_ISHANDLED;
    }
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD elapsedMs, DWORD rejectType) override {
        const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(kBusyRetryLimit);
        if (rejectType != SERVERCALL_RETRYLATER || elapsedMs >= static_cast<DWORD>(limit.count()))
            return static_cast<DWORD>(-1);  // cancel: the call fails with the rejection
        return 250;
    }
    DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override {
        return PENDINGMSG_WAITDEFPROCESS;
    }
};

class ComBackend : public Backend {
  public:
    explicit ComBackend(std::chrono::milliseconds callTimeout) : callTimeout_(callTimeout) {}

    void initializeThread() override {
        HRESULT hr = CoInitialize(nullptr);
        if (FAILED(hr))
            throw AutomationError(Failure::ThreadSetup, "CoInitialize", com::systemMessage(hr));
        IMessageFilter* previous = nullptr;
        if (SUCCEEDED(CoRegisterMessageFilter(&filter_, &previous)) && previous)
            previous->Release();
    }
    void uninitializeThread() override {
        IMessageFilter* ours = nullptr;
        CoRegisterMessageFilter(nullptr, &ours);
        CoUninitialize();
    }

    std::unique_ptr<Application> createApplication(const std::string& progId) override {
        CLSID clsid;
        HRESULT hr = CLSIDFromProgID(files::wideFromUtf8(progId).c_str(), &clsid);
        if (FAILED(hr))
            throw AutomationError(Failure::NotInstalled, progId, com::systemMessage(hr));
        const std::set<DWORD> before = com::runningProcessIds();
        IDispatch* object = nullptr;
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER,
                              IID_IDispatch, reinterpret_cast<void**>(&object));
        if (FAILED(hr))
            throw AutomationError(
                hr == REGDB_E_CLASSNOTREG ? Failure::NotInstalled : Failure::StartFailed, progId,
                com::systemMessage(hr));
        Dispatch application(object);
        // Taken at once, before any call that could hang: the watchdog needs it.
        const DWORD processId = processOfMainWindow(application);
        const bool startedByUs =
            processId != 0 ? before.count(processId) == 0 : com::runningProcessIds() != before;
        return std::make_unique<ComApplication>(
            std::move(application),
            std::make_unique<com::InstanceProcess>(processId, startedByUs, job_), callTimeout_);
    }

    // Under the missing-application message: why the last application that is installed
    // could not be created (WPS installed beside Office often breaks Office's registration);
    // nothing when none is registered at all.
    std::string missingApplicationNote(const AutomationError& lastFailure) const override {
        return lastFailure.failure() == Failure::NotInstalled
                   ? ""
                   : std::string("\n") + lastFailure.what();
    }

  private:
    std::chrono::milliseconds callTimeout_;
    RetryingMessageFilter filter_;
    com::KillOnCloseJob job_;
};

}  // namespace

std::unique_ptr<Backend> makeComBackend(std::chrono::milliseconds callTimeout) {
    return std::make_unique<ComBackend>(callTimeout);
}

}  // namespace tabulon::automation
