#include "libreoffice_backend.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "ended_run_folders.h"
#include "helper_process.h"
#include "office_profile_locale.h"
#include "office_profile_template.h"
#include "office_protocol.h"
#include "office_timeout.h"
#include "output_file.h"
#include "path_text.h"
#include "process_end.h"

namespace tabulon::automation {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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

// The run's private folder: the office profile and the staging folder for saved workbooks.
class PrivateFolder {
  public:
    PrivateFolder() {
        const output::WorkInCreation creating;
        std::string pattern =
            files::utf8FromPath(fs::temp_directory_path() / privateFolderPattern());
        if (!mkdtemp(pattern.data()))
            throw AutomationError(Failure::StartFailed, "cannot create a private office folder",
                                  std::strerror(errno));
        path_ = files::pathFromUtf8(pattern);
        fs::create_directories(path_ / "staging");
    }
    ~PrivateFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    fs::path profile() const { return path_ / "profile"; }
    fs::path stagedWorkbook() const { return path_ / "staging" / "workbook.xlsx"; }

    // A link under a plain name to `input`, for an input whose path the office cannot save
    // from (see office::isUtf8); replaces the previous one.
    fs::path linkTo(const fs::path& input) const {
        std::string extension = files::utf8FromPath(input.extension());
        fs::path link =
            path_ / "staging" / fs::path("input" + (office::isUtf8(extension) ? extension : ""));
        std::error_code ec;
        fs::remove(link, ec);
        fs::create_symlink(fs::absolute(input), link);
        return link;
    }

  private:
    fs::path path_;
};

// One running helper with its office on the profile at `profile`, ready for requests.
class OfficeSession {
  public:
    OfficeSession(const LibreOfficeOptions& options, const fs::path& profile) {
        if (access(options.helperPath.c_str(), X_OK) != 0)
            throw AutomationError(Failure::NotInstalled,
                                  "the office helper " + options.helperPath + " is missing",
                                  std::strerror(errno));
        try {
            process_ = std::make_unique<HelperProcess>(
                options.helperPath,
                std::vector<std::string>{office::fileUrlFromPath(files::utf8FromPath(profile)),
                                         pipeName_});
        } catch (const std::system_error& e) {
            throw AutomationError(Failure::StartFailed, "cannot start the office helper", e.what());
        }
        std::string line;
        HelperProcess::Read read = process_->readLine(line, options.startTimeout);
        if (read == HelperProcess::Read::Line) {
            auto fields = office::decodeLine(line);
            if (fields && fields->at(0) == "ready") {
                profileSettled_ = fields->size() > 1 && fields->at(1) == office::kProfileSettled;
                return;
            }
            std::string cause = fields && fields->size() > 1 ? fields->at(1) : line;
            throw AutomationError(
                fields && fields->at(0) == "missing" ? Failure::NotInstalled : Failure::StartFailed,
                "LibreOffice did not start", cause);
        }
        if (read == HelperProcess::Read::TimedOut)
            throw AutomationError(Failure::StartFailed, "LibreOffice did not start",
                                  "no answer within " + seconds(options.startTimeout));
        // The loader ends a program with 127 when the office's libraries are missing.
        std::optional<int> status = process_->waitForExit(5s);
        throw AutomationError(
            status == 127 ? Failure::NotInstalled : Failure::StartFailed,
            "LibreOffice did not start",
            "the office helper ended with status " + std::to_string(status.value_or(-1)));
    }

    // The helper's process group ends first: its office, killed with it, leaves its pipe's
    // socket behind.
    ~OfficeSession() {
        process_.reset();
        removeOfficePipe(pipeName_);
    }
    OfficeSession(const OfficeSession&) = delete;
    OfficeSession& operator=(const OfficeSession&) = delete;

    // Sends a request and returns the reply's cause ("" for ok). Throws `failure`, marked as the
    // application stopped, when the helper or its office ends or does not answer within
    // `timeout`; the office is killed then and this session is over.
    std::string request(const std::vector<std::string>& fields, Failure failure,
                        const std::string& what, std::chrono::milliseconds timeout) {
        if (!process_->sendLine(office::encodeLine(fields))) stopped(failure, what, kEnded);
        std::string line;
        HelperProcess::Read read = process_->readLine(line, timeout);
        if (read == HelperProcess::Read::TimedOut)
            stopped(failure, what,
                    "no answer within " + seconds(timeout) + "; the office was stopped");
        if (read == HelperProcess::Read::Closed) stopped(failure, what, kEnded);
        auto reply = office::decodeLine(line);
        if (reply && reply->at(0) == "ok") return "";
        std::string cause = reply && reply->size() > 1 ? reply->at(1) : "malformed reply: " + line;
        if (reply && reply->at(0) == "lost") stopped(failure, what, cause);
        return cause;
    }

    bool over() const { return over_; }

    // The office found its profile new to it (see office::kProfileSettled).
    bool profileSettled() const { return profileSettled_; }

    static constexpr const char* kEnded = "the office has ended";

    // Terminates the office; kills it when it does not end in time. True when the helper ended
    // by itself, its office's profile written whole.
    bool quit() {
        bool ended = false;
        if (!over_ && process_->sendLine(office::encodeLine({"quit"})))
            ended = process_->waitForExit(30s) == 0;
        over_ = true;
        process_->killGroup();
        return ended;
    }

  private:
    [[noreturn]] void stopped(Failure failure, const std::string& what, const std::string& cause) {
        over_ = true;
        process_->killGroup();
        throw AutomationError(failure, what, cause, true);
    }

    static std::string seconds(std::chrono::milliseconds span) {
        return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(span).count()) +
               " s";
    }

    std::string pipeName_ = newOfficePipeName();
    std::unique_ptr<HelperProcess> process_;
    bool over_ = false;
    bool profileSettled_ = false;
};

// The private profile of each new office, a copy of the user's profile template; the first
// office that finds no template has one made first, by an office started and quit for that
// alone. Shared by the offices of a run, which may start at once.
class ProfileSupply {
  public:
    explicit ProfileSupply(const LibreOfficeOptions& options) : options_(options) {
        if (!options_.profileCache.empty()) template_.emplace(options_.profileCache);
    }

    // Fills the missing `profile` for an office; true when it holds a copy of the template.
    // Throws AutomationError when the office making the template does not start.
    bool fill(const fs::path& profile) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!template_) return false;
        if (copyTemplate(profile)) return true;
        if (madeOne_) return false;
        madeOne_ = true;
        makeTemplate();
        return copyTemplate(profile);
    }

    // An office started on a copy of the template found the profile new to it: the template
    // is of another version of the office, and the next run makes a new one.
    void copyWasStale() {
        std::lock_guard<std::mutex> lock(mutex_);
        template_->discard();
    }

  private:
    bool copyTemplate(const fs::path& profile) {
        const output::WorkInCreation creating;
        return template_->copyTo(profile);
    }

    void makeTemplate() {
        std::optional<fs::path> staging = template_->newStagingFolder();
        if (!staging) return;
        bool made = false;
        try {
            made = OfficeSession(options_, *staging).quit();
        } catch (const AutomationError&) {
            std::error_code ec;
            fs::remove_all(*staging, ec);
            throw;
        }
        if (made) {
            template_->adopt(*staging);
        } else {
            std::error_code ec;
            fs::remove_all(*staging, ec);
        }
    }

    const LibreOfficeOptions& options_;
    std::mutex mutex_;
    std::optional<OfficeProfileTemplate> template_;
    bool madeOne_ = false;
};

class OfficeApplication;

class OfficeWorkbook : public Workbook {
  public:
    explicit OfficeWorkbook(OfficeApplication& app) : app_(app) {}
    void saveAs(const fs::path& path, int fileFormat) override;
    void close() override;

  private:
    OfficeApplication& app_;
};

class OfficeApplication : public Application {
  public:
    OfficeApplication(const LibreOfficeOptions& options, ProfileSupply& profiles)
        : options_(options), profiles_(profiles), session_(start()) {}

    // The office runs headless and answers every question itself (Abort); neither can change.
    void setVisible(bool visible) override {
        if (visible)
            throw AutomationError(Failure::Property, "Visible",
                                  "LibreOffice runs without a window");
    }
    void setDisplayAlerts(bool displayAlerts) override {
        if (displayAlerts)
            throw AutomationError(Failure::Property, "DisplayAlerts",
                                  "LibreOffice runs without alerts");
    }

    std::unique_ptr<Workbook> openWorkbook(const fs::path& file) override {
        const std::string path = files::utf8FromPath(file);  // as the office is handed it
        std::string what = "cannot open " + path;
        if (!session_ || session_->over()) {
            session_.reset();
            try {
                session_ = start();
            } catch (const AutomationError& e) {
                throw AutomationError(Failure::Open, what, e.what(), true);
            }
        }
        // The workbook's save and close get the same time as its open.
        std::error_code ec;
        std::uintmax_t bytes = fs::file_size(file, ec);
        fileTimeout_ = officeCallTimeout(options_.callTimeout, ec ? 0 : bytes);
        std::string officePath = path;
        if (!office::isUtf8(path)) {
            try {
                officePath = files::utf8FromPath(folder_.linkTo(file));
            } catch (const fs::filesystem_error& e) {
                throw AutomationError(Failure::Open, what, e.code().message());
            }
        }
        std::string cause =
            session_->request({"open", officePath}, Failure::Open, what, fileTimeout_);
        if (!cause.empty()) throw AutomationError(Failure::Open, what, cause);
        return std::make_unique<OfficeWorkbook>(*this);
    }

    void quit() override {
        if (session_) session_->quit();
        session_.reset();
    }

    void saveAs(const fs::path& path, int fileFormat) {
        std::string what = "cannot save " + files::utf8FromPath(path);
        if (fileFormat != kOpenXmlWorkbook)
            throw AutomationError(Failure::Save, what,
                                  "file format " + std::to_string(fileFormat) + " is not served");
        const fs::path staged = folder_.stagedWorkbook();
        std::error_code ec;
        fs::remove(staged, ec);
        std::string cause =
            live(Failure::Save, what)
                .request({"store", files::utf8FromPath(staged)}, Failure::Save, what, fileTimeout_);
        if (!cause.empty()) throw AutomationError(Failure::Save, what, cause);
        moveIntoPlace(staged, path);
    }

    void close() {
        std::string what = "cannot close the workbook";
        std::string cause =
            live(Failure::Close, what).request({"close"}, Failure::Close, what, fileTimeout_);
        if (!cause.empty()) throw AutomationError(Failure::Close, what, cause);
    }

  private:
    // An office on the private profile: a copy of the template for the first one; a fresh
    // office after a stop takes the profile as its predecessor left it.
    std::unique_ptr<OfficeSession> start() {
        const bool fromTemplate =
            !fs::exists(folder_.profile()) && profiles_.fill(folder_.profile());
        try {
            setChineseOfficeLocale(folder_.profile());
        } catch (const fs::filesystem_error& e) {
            throw AutomationError(Failure::StartFailed, "cannot set the office's locale", e.what());
        }
        auto session = std::make_unique<OfficeSession>(options_, folder_.profile());
        if (fromTemplate && session->profileSettled()) profiles_.copyWasStale();
        return session;
    }

    OfficeSession& live(Failure failure, const std::string& what) {
        if (!session_ || session_->over())
            throw AutomationError(failure, what, OfficeSession::kEnded, true);
        return *session_;
    }

    const LibreOfficeOptions& options_;
    ProfileSupply& profiles_;
    PrivateFolder folder_;
    std::unique_ptr<OfficeSession> session_;
    std::chrono::milliseconds fileTimeout_ = options_.callTimeout;
};

void OfficeWorkbook::saveAs(const fs::path& path, int fileFormat) { app_.saveAs(path, fileFormat); }

void OfficeWorkbook::close() { app_.close(); }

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

    const LibreOfficeOptions options_;
    ProfileSupply profiles_;
    std::mutex mutex_;
    std::optional<AutomationError> startFailure_;
};

}  // namespace

std::unique_ptr<Backend> makeLibreOfficeBackend(LibreOfficeOptions options) {
    return std::make_unique<LibreOfficeBackend>(std::move(options));
}

void moveIntoPlace(const fs::path& from, const fs::path& to) {
    const std::string what = "cannot write " + files::utf8FromPath(to);
    // The staging folder is private to the run: one rename puts the whole workbook in place,
    // replacing a symbolic link at the target itself, never the file it points to.
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return;
    if (ec != std::errc::cross_device_link) {
        output::SystemFailure failure = output::failureOfErrno(ec.value());
        throw AutomationError(Failure::Save, what, failure.message, false, failure.fault);
    }
    // Another volume: copied beside the target under a unique temporary name, then renamed.
    try {
        std::ifstream in(from, std::ios::binary);
        if (!in) throw AutomationError(Failure::Save, what, "cannot read the saved workbook");
        output::OutputFile out(to);
        std::string block(std::size_t{1} << 20, '\0');
        while (in) {
            in.read(block.data(), static_cast<std::streamsize>(block.size()));
            out.write(std::string_view(block.data(), static_cast<std::size_t>(in.gcount())));
        }
        if (in.bad()) throw AutomationError(Failure::Save, what, "cannot read the saved workbook");
        out.commit();
    } catch (const output::OutputError& e) {
        throw AutomationError(Failure::Save, what, e.systemMessage(), false, e.fault());
    }
    fs::remove(from, ec);
}

}  // namespace tabulon::automation
