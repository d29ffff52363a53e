/*
 * Serves the workbook calls by sending text requests to a helper that drives one office, and turns
 * the causes it answers with into AutomationError. openWorkbook comes first: it starts a new
 * helper where the last is gone, and sets the time limit that saveAs and close then use. A save
 * goes to a staged file in folder_ and is moved to its target only once the office has reported
 * success.
 */
#include "office_application.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "libreoffice_backend.h"
#include "move_into_place.h"
#include "office_profile_locale.h"
#include "office_profile_supply.h"
#include "office_protocol.h"
#include "office_timeout.h"
#include "path_text.h"

namespace tabulon::automation {

namespace fs = std::filesystem;

namespace {

// Holds no state of its own, so the application must outlive it. Destroying it does not close the
// workbook in the office; only close() does.
class OfficeWorkbook : public Workbook {
  public:
    explicit OfficeWorkbook(OfficeApplication& app) : app_(app) {}
    void saveAs(const fs::path& path, int fileFormat) override { app_.saveAs(path, fileFormat); }
    void close() override { app_.close(); }

  private:
    OfficeApplication& app_;
};

}  // namespace

// start() uses options_, profiles_ and folder_, so these have to be declared ahead of helper_:
// members are initialised in the order of their declaration.
OfficeApplication::OfficeApplication(const LibreOfficeOptions& options,
                                     OfficeProfileSupply& profiles)
    : options_(options), profiles_(profiles), helper_(start()), fileTimeout_(options.callTimeout) {}

// Hiding is accepted without doing anything, since it is already the case; setDisplayAlerts treats
// false the same way.
void OfficeApplication::setVisible(bool visible) {
    if (visible)
        throw AutomationError(Failure::Property, "Visible", "LibreOffice runs without a window");
}

void OfficeApplication::setDisplayAlerts(bool displayAlerts) {
    if (displayAlerts)
        throw AutomationError(Failure::Property, "DisplayAlerts",
                              "LibreOffice runs without alerts");
}

std::unique_ptr<Workbook> OfficeApplication::openWorkbook(const fs::path& file) {
    const std::string path = files::utf8FromPath(file);  // as the office is handed it
    std::string what = "cannot open " + path;
    if (!helper_ || helper_->over()) {
        // The old helper is destroyed before the new one starts, as both use the same profile
        // folder. If the start fails, helper_ stays empty and the next open tries again.
        helper_.reset();
        try {
            helper_ = start();
        } catch (const AutomationError& e) {
            throw AutomationError(Failure::Open, what, e.what(), true);
        }
    }
    // The workbook's save and close get the same time as its open.
    std::error_code ec;
    std::uintmax_t bytes = fs::file_size(file, ec);
    // A size that cannot be read counts as 0 bytes, which leaves it to the open request to succeed
    // or fail.
    fileTimeout_ = officeCallTimeout(options_.callTimeout, ec ? 0 : bytes);
    std::string officePath = path;
    // Only the office is given the substitute path; error messages keep naming the original file.
    if (!office::isUtf8(path)) {
        try {
            officePath = files::utf8FromPath(folder_.linkTo(file));
        } catch (const fs::filesystem_error& e) {
            throw AutomationError(Failure::Open, what, e.code().message());
        }
    }
    std::string cause = helper_->request({"open", officePath}, Failure::Open, what, fileTimeout_);
    if (!cause.empty()) throw AutomationError(Failure::Open, what, cause);
    return std::make_unique<OfficeWorkbook>(*this);
}

void OfficeApplication::quit() {
    if (helper_) helper_->quit();
    helper_.reset();
}

void OfficeApplication::saveAs(const fs::path& path, int fileFormat) {
    std::string what = "cannot save " + files::utf8FromPath(path);
    if (fileFormat != kOpenXmlWorkbook)
        throw AutomationError(Failure::Save, what,
                              "file format " + std::to_string(fileFormat) + " is not served");
    const fs::path staged = folder_.stagedWorkbook();
    std::error_code ec;
    // Clears what an earlier save may have left at this path, so that an old workbook is not taken
    // for the new one. A failure to remove it is ignored.
    fs::remove(staged, ec);
    std::string cause =
        live(Failure::Save, what)
            .request({"store", files::utf8FromPath(staged)}, Failure::Save, what, fileTimeout_);
    if (!cause.empty()) throw AutomationError(Failure::Save, what, cause);
    moveIntoPlace(staged, path);
}

void OfficeApplication::close() {
    std::string what = "cannot close the workbook";
    std::string cause =
        live(Failure::Close, what).request({"close"}, Failure::Close, what, fileTimeout_);
    if (!cause.empty()) throw AutomationError(Failure::Close, what, cause);
}

// An office on the private profile: a copy of the template for the first one; a fresh office
// after a stop takes the profile as its predecessor left it.
std::unique_ptr<OfficeHelper> OfficeApplication::start() {
    // The profile is filled only when the folder does not exist yet, so fromTemplate stays false
    // on a restart.
    const bool fromTemplate = !fs::exists(folder_.profile()) && profiles_.fill(folder_.profile());
    try {
        // Done before the helper is created, because the office reads its profile as it starts.
        setChineseOfficeLocale(folder_.profile());
    } catch (const fs::filesystem_error& e) {
        throw AutomationError(Failure::StartFailed, "cannot set the office's locale", e.what());
    }
    auto helper = std::make_unique<OfficeHelper>(options_, folder_.profile());
    // A copy of a settled template should need no settling. If the office still had to do it, for
    // instance because its version has changed, the supply is told that the template is out of
    // date.
    if (fromTemplate && helper->profileSettled()) profiles_.copyWasStale();
    return helper;
}

// Unlike openWorkbook, this does not start a new office: a new one would not have the workbook
// open that is to be saved or closed.
OfficeHelper& OfficeApplication::live(Failure failure, const std::string& what) {
    if (!helper_ || helper_->over())
        throw AutomationError(failure, what, OfficeHelper::kEnded, true);
    return *helper_;
}

}  // namespace tabulon::automation
