#pragma once
// The converters' host bound to the main window, and the frame every worker runs in.

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gui_thread.h"
#include "run_host.h"
#include "tabulon_global.h"

class MyUi;

class TABULON_EXPORT WindowHost : public tabulon::RunHost {
  public:
    explicit WindowHost(MyUi& window) : window_(window) {}

    void setStatus(const std::string& text) override;
    void showMessage(const std::string& title, const std::string& text) override;
    bool askYesNo(const std::string& title, const std::string& text) override;
    void abandonedTemporaryRemoved(const std::string& path) override;
    void folderLeftOut(const std::string& folder, const std::string& cause) override;

    // Shows the notices the run gathered (the temporaries removed, the sub-folders left out) in
    // one box once the run has ended: an "Err Message:" box when a folder was left out.
    void showNotices();

    // Reads something of the window on the GUI thread.
    template <typename F>
    auto read(F&& reader) {
        return callOnGuiThread(std::forward<F>(reader));
    }

    // The source and save folders, as the two folder labels show them.
    std::pair<std::filesystem::path, std::filesystem::path> folders();

    MyUi& window() { return window_; }

  private:
    MyUi& window_;
    std::mutex noticesMutex_;
    std::vector<std::string> notices_;
    bool folderLeftOut_ = false;
};

// The source and save folders of the two folder labels; on the GUI thread.
TABULON_EXPORT std::pair<std::filesystem::path, std::filesystem::path> folderPaths(
    const MyUi& window);

// Runs one worker's body with a host bound to `window`: the busy flag stays 1 for the body
// and is 0 again on every way out; a failure that the body did not report itself is shown
// in an "Err Message:" box with its cause, and the run's notices follow in one box.
TABULON_EXPORT void runWorker(MyUi& window, const std::function<void(WindowHost&)>& body);
