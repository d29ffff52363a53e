#include "com_backend.h"

#include <objbase.h>

#include <optional>

#include "com_dispatch.h"
#include "excel_file_formats.h"
#include "output_file.h"

namespace tabulon::automation {

namespace {

using com::Dispatch;

std::filesystem::path fromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8Of(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// msoAutomationSecurityForceDisable: workbooks opened by automation never run their macros.
constexpr std::int32_t kForceDisableMacros = 3;
// Workbooks.Open's UpdateLinks: 0 updates no external references.
constexpr std::int32_t kDoNotUpdateLinks = 0;

class ComWorkbook : public Workbook {
  public:
    explicit ComWorkbook(Dispatch workbook) : workbook_(std::move(workbook)) {}

    // The application saves under a unique temporary name beside the target (output_file.h).
    // It keeps the file open until the workbook is closed, so the temporary takes the
    // target's name in close(); a workbook never closed leaves no file under that name.
    void saveAs(const std::string& path, int fileFormat) override {
        saved_.reset();
        try {
            saved_.emplace(fromUtf8(path));
        } catch (const output::OutputError& e) {
            throw AutomationError(Failure::Save, "cannot save " + path, e.systemMessage(), false,
                                  e.fault());
        }
        try {
            workbook_.call({"SaveAs",
                            {utf8Of(saved_->pathForWriter())},
                            {{"FileFormat", std::int32_t{fileFormat}}}},
                           Failure::Save);
        } catch (const AutomationError&) {
            saved_.reset();
            throw;
        }
    }

    void close() override {
        workbook_.call({"Close", {}, {}}, Failure::Close);
        if (!saved_) return;
        try {
            saved_->commit();
        } catch (const output::OutputError& e) {
            throw AutomationError(Failure::Save, "cannot save " + utf8Of(saved_->target()),
                                  e.systemMessage(), false, e.fault());
        }
    }

  private:
    Dispatch workbook_;
    std::optional<output::OutputFile> saved_;  // the temporary the application saved into
};

class ComApplication : public Application {
  public:
    explicit ComApplication(Dispatch application) : application_(std::move(application)) {}

    void setVisible(bool visible) override {
        application_.put("Visible", visible, Failure::Property);
    }
    void setDisplayAlerts(bool displayAlerts) override {
        application_.put("DisplayAlerts", displayAlerts, Failure::Property);
    }

    std::unique_ptr<Workbook> openWorkbook(const std::string& path) override {
        if (!macrosDisabled_) {
            // Not every application has the property (older WPS); there macros stay as it sets.
            try {
                application_.put("AutomationSecurity", kForceDisableMacros, Failure::Property);
            } catch (const AutomationError&) {
            }
            macrosDisabled_ = true;
        }
        Dispatch workbooks = application_.getObject("Workbooks", Failure::Open);
        // UpdateLinks goes by position (the second parameter of Open in the Excel object
        // model), which every application of the family accepts.
        Dispatch workbook =
            workbooks.callForObject({"Open", {path, kDoNotUpdateLinks}, {}}, Failure::Open);
        refuseImportedData(workbook, path);
        return std::make_unique<ComWorkbook>(std::move(workbook));
    }

    void quit() override {
        application_.getObject("Application", Failure::Quit).call({"Quit", {}, {}}, Failure::Quit);
    }

  private:
    // With alerts off, Excel opens text named .xls (CSV, HTML, damaged bytes read as text) as
    // imported data instead of failing: such a document is closed unsaved and its Open fails.
    static void refuseImportedData(Dispatch& workbook, const std::string& path) {
        std::int32_t format = 0;
        try {
            format = workbook.getNumber("FileFormat", Failure::Open);
        } catch (const AutomationError&) {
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
    bool macrosDisabled_ = false;
};

class ComBackend : public Backend {
  public:
    void initializeThread() override {
        HRESULT hr = CoInitialize(nullptr);
        if (FAILED(hr))
            throw AutomationError(Failure::ThreadSetup, "CoInitialize", com::systemMessage(hr));
    }
    void uninitializeThread() override { CoUninitialize(); }

    std::unique_ptr<Application> createApplication(const std::string& progId) override {
        CLSID clsid;
        HRESULT hr = CLSIDFromProgID(com::wideText(progId).c_str(), &clsid);
        if (FAILED(hr))
            throw AutomationError(Failure::NotInstalled, progId, com::systemMessage(hr));
        IDispatch* object = nullptr;
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER,
                              IID_IDispatch, reinterpret_cast<void**>(&object));
        if (FAILED(hr))
            throw AutomationError(
                hr == REGDB_E_CLASSNOTREG ? Failure::NotInstalled : Failure::StartFailed, progId,
                com::systemMessage(hr));
        return std::make_unique<ComApplication>(Dispatch(object));
    }

    // The missing-application message says it all on Windows.
    std::string missingApplicationNote(const AutomationError&) const override { return ""; }
};

}  // namespace

std::unique_ptr<Backend> makeComBackend() { return std::make_unique<ComBackend>(); }

}  // namespace tabulon::automation
