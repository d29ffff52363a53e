#include "libreoffice_backend.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include "ended_run_folders.h"
#include "office_application.h"
#include "office_profile_supply.h"
#include "path_text.h"

namespace tabulon::automation {

namespace fs = std::filesystem;

namespace {

std::string helperBesideThisModule() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&helperBesideThisModule), &info) == 0 || !info.dli_fname)
        return "tabulon-office";
    std::error_code ec;
    fs::path module = fs::canonical(info.dli_fname, ec);
    return files::utf8FromPath((ec ? fs::path(info.dli_fname) : module).parent_path() /
                               "tabulon-office");
}

class LibreOfficeBackend : public Backend {
  public:
    explicit LibreOfficeBackend(LibreOfficeOptions options)
        : options_(withHelper(std::move(options))), profiles_(options_) {
        std::error_code ec;
        const fs::path temporaries = fs::temp_directory_path(ec);
        if (!ec) removeFoldersOfEndedRuns(temporaries);
    }

    // Linux has no per-thread apartment to set up.
    void initializeThread() override {}
    void uninitializeThread() override {}

    // Every ProgID of the Excel object model is served by LibreOffice; once it has failed to
    // start, later ProgIDs fail at once with the same cause. Offices may be created on several
    // threads at once, each an office of its own.
    std::unique_ptr<Application> createApplication(const std::string&) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (startFailure_) throw *startFailure_;
        }
        try {
            return std::make_unique<OfficeApplication>(options_, profiles_);
        } catch (const AutomationError& e) {
            std::lock_guard<std::mutex> lock(mutex_);
            startFailure_ = e;
            throw;
        }
    }

    // Every office has a private profile and pipe of its own, and no tie to a thread.
    std::size_t instancesAtOnce() const override { return kMostOffices; }

    // Several offices at once, each with a thread per core, spend more on waiting for each
    // other than they win (200 small workbooks on 7 cores with 7 offices: a tenth faster with
    // one thread each, bench/README.md). Set between runs, never while an office starts.
    void setThreadsPerApplication(std::size_t threads) override {
        options_.officeThreads = threads;
    }

    std::string missingApplicationNote(const AutomationError& lastFailure) const override {
        std::string note = "\n此功能在本系统上需安装 LibreOffice Calc。";
        if (lastFailure.failure() != Failure::NotInstalled)
            note += std::string("\n") + lastFailure.what();
        return note;
    }

  private:
    // Each office takes about 150-400 MB; beyond some 16 at once the machine's memory, not its
    // cores, sets the pace.
    static constexpr std::size_t kMostOffices = 16;

    static LibreOfficeOptions withHelper(LibreOfficeOptions options) {
        if (options.helperPath.empty()) options.helperPath = helperBesideThisModule();
        return options;
    }

    LibreOfficeOptions options_;
    OfficeProfileSupply profiles_;
    std::mutex mutex_;
    std::optional<AutomationError> startFailure_;
};

}  // namespace

std::unique_ptr<Backend> makeLibreOfficeBackend(LibreOfficeOptions options) {
    return std::make_unique<LibreOfficeBackend>(std::move(options));
}

}  // namespace tabulon::automation
