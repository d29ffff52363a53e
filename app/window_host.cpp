/*
 * Carries a run's status texts, messages and questions from the worker to the GUI thread, where
 * the worker waits for each to finish. Notices are instead gathered under a mutex and shown
 * together at the end. runWorker frames it all: it holds the busy flag, runs the body and turns
 * escaping exceptions into message boxes.
 */
#include "window_host.h"

#include "dialogs.h"
#include "globals.h"
#include "messages.h"
#include "my_ui.h"
#include "path_text.h"
#include "run_common.h"

namespace {

QString qtext(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Sets the flag even though startWorker has already claimed it, so a direct call of runWorker
// counts as busy too; the destructor also clears it during unwinding.
class BusyGuard {
  public:
    BusyGuard() { g_working = 1; }
    ~BusyGuard() { g_working = 0; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
};

}  // namespace

void WindowHost::setStatus(const std::string& text) {
    read([&] { window_.sVarLblShowFilePath->set(qtext(text)); });
}

void WindowHost::showMessage(const std::string& title, const std::string& text) {
    read([&] { dialogs().information(&window_, qtext(title), qtext(text)); });
}

bool WindowHost::askYesNo(const std::string& title, const std::string& text) {
    return read([&] { return dialogs().askYesNo(&window_, qtext(title), qtext(text)); });
}

void WindowHost::abandonedTemporaryRemoved(const std::string& path) {
    std::lock_guard lock(noticesMutex_);
    notices_.push_back(tabulon::kAbandonedTemporaryRemoved + path);
}

void WindowHost::folderLeftOut(const std::string& folder, const std::string& cause) {
    std::lock_guard lock(noticesMutex_);
    notices_.push_back(tabulon::folderFailureText(tabulon::kFolderLeftOut, folder, cause));
    folderLeftOut_ = true;
}

void WindowHost::showNotices() {
    std::string text;
    bool failure = false;
    {
        // The lock covers only the copying: showMessage blocks until the box is closed, and a
        // thread adding a notice would wait that long.
        std::lock_guard lock(noticesMutex_);
        for (const std::string& notice : notices_) text += (text.empty() ? "" : "\n") + notice;
        notices_.clear();
        failure = std::exchange(folderLeftOut_, false);
    }
    if (!text.empty()) showMessage(failure ? tabulon::kErrTitle : tabulon::kMessageTitle, text);
}

std::pair<std::filesystem::path, std::filesystem::path> folderPaths(const MyUi& window) {
    return {tabulon::files::pathFromUtf16(window.sVarLblSrcFolder->get().toStdU16String()),
            tabulon::files::pathFromUtf16(window.sVarLblSaveFolder->get().toStdU16String())};
}

std::pair<std::filesystem::path, std::filesystem::path> WindowHost::folders() {
    return read([this] { return folderPaths(window_); });
}

void runWorker(MyUi& window, const std::function<void(WindowHost&)>& body) {
    // Declared before the host and so destroyed last: the flag stays 1 until the notices box has
    // been closed.
    BusyGuard busy;
    WindowHost host(window);
    try {
        body(host);
    } catch (const std::exception& e) {
        host.showMessage(tabulon::kErrTitle, e.what());
    } catch (...) {
        host.showMessage(tabulon::kErrTitle, "unknown failure");
    }
    // Also after a failure: what the run removed or left out stays true.
    host.showNotices();
}
