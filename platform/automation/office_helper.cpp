/*
 * Drives one helper process over a line conversation: the constructor starts it and blocks until
 * its first line, request() sends one line and waits for one back, and quit() or the destructor
 * ends it. Failures that end the conversation go through stopped(), which sets over_, kills the
 * process group and throws. An ordinary error reply leaves the helper running and comes back as
 * text.
 */
#include "office_helper.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "ended_run_folders.h"
#include "libreoffice_backend.h"
#include "office_protocol.h"
#include "path_text.h"

namespace tabulon::automation {

using namespace std::chrono_literals;

namespace {

// Whole seconds, cut off rather than rounded: 1500 ms reads "1 s" and 900 ms reads "0 s".
std::string seconds(std::chrono::milliseconds span) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(span).count()) + " s";
}

}  // namespace

OfficeHelper::OfficeHelper(const LibreOfficeOptions& options, const std::filesystem::path& profile)
    : pipeName_(newOfficePipeName()) {
    // Tested before the start so that a missing helper is reported as NotInstalled; a failing
    // start below counts as StartFailed.
    if (access(options.helperPath.c_str(), X_OK) != 0)
        throw AutomationError(Failure::NotInstalled,
                              "the office helper " + options.helperPath + " is missing",
                              std::strerror(errno));
    try {
        process_ = std::make_unique<HelperProcess>(
            options.helperPath,
            std::vector<std::string>{office::fileUrlFromPath(files::utf8FromPath(profile)),
                                     pipeName_, std::to_string(options.officeThreads)});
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
        // "missing" or "error" with a second field gives that field as the cause; a line with one
        // field, or one that does not decode, is quoted whole.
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
    // Without a status after 5 s the comparison with 127 is false, so the failure is StartFailed
    // and the text shows -1.
    throw AutomationError(
        status == 127 ? Failure::NotInstalled : Failure::StartFailed, "LibreOffice did not start",
        "the office helper ended with status " + std::to_string(status.value_or(-1)));
}

OfficeHelper::~OfficeHelper() {
    process_.reset();
    removeOfficePipe(pipeName_);
}

std::string OfficeHelper::request(const std::vector<std::string>& fields, Failure failure,
                                  const std::string& what, std::chrono::milliseconds timeout) {
    // stopped() never returns, so each step below can rely on the one before it having succeeded.
    if (!process_->sendLine(office::encodeLine(fields))) stopped(failure, what, kEnded);
    std::string line;
    HelperProcess::Read read = process_->readLine(line, timeout);
    if (read == HelperProcess::Read::TimedOut)
        stopped(failure, what, "no answer within " + seconds(timeout) + "; the office was stopped");
    if (read == HelperProcess::Read::Closed) stopped(failure, what, kEnded);
    auto reply = office::decodeLine(line);
    if (reply && reply->at(0) == "ok") return "";
    // A bare "error" without a cause also counts as malformed. Only "lost" ends the helper here;
    // other causes are returned and the next request may follow.
    std::string cause = reply && reply->size() > 1 ? reply->at(1) : "malformed reply: " + line;
    if (reply && reply->at(0) == "lost") stopped(failure, what, cause);
    return cause;
}

bool OfficeHelper::quit() {
    bool ended = false;
    // True needs exit status 0 within 30 s. The group is killed in every case, which also ends
    // processes the helper left behind.
    if (!over_ && process_->sendLine(office::encodeLine({"quit"})))
        ended = process_->waitForExit(30s) == 0;
    over_ = true;
    process_->killGroup();
    return ended;
}

void OfficeHelper::stopped(Failure failure, const std::string& what, const std::string& cause) {
    over_ = true;
    process_->killGroup();
    throw AutomationError(failure, what, cause, true);
}

}  // namespace tabulon::automation
