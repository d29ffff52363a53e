#pragma once
// The converters' host in a terminal: progress and messages on stderr, questions answered by
// the command line's flags, and the run log.
//
// Progress: on a terminal one line "[i/N] path (rows)" redrawn in place a few times a second at
// most, the controls in names escaped; otherwise one line "[i/N] path" per file. The end line gives
// the window's end message (when the run completed) and the converted, skipped and failed counts
// with the time, and the unreadable sub-folders left out where there were any. Quiet leaves only
// the failures, the folders left out and the questions.

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "run_host.h"
#include "run_log.h"

namespace tabulon::cli {

struct TerminalSettings {
    bool answerYes = false;  // the fixed answer to every yes/no question of the run
    bool quiet = false;
    bool liveLine = false;  // stderr is a terminal: redraw one progress line
    RunLog* log = nullptr;  // where each input's record goes, if anywhere
};

class TerminalHost : public RunHost {
  public:
    explicit TerminalHost(TerminalSettings settings = {});

    void setStatus(const std::string& text) override;
    void showMessage(const std::string& title, const std::string& text) override;
    void showFailure(const std::string& title, const std::string& text,
                     const std::string& cause) override;
    bool askYesNo(const std::string& title, const std::string& text) override;
    void fileStarted(std::size_t index, std::size_t count, const std::string& path) override;
    void rowsDone(std::size_t index, std::int64_t rows) override;
    void fileFinished(std::size_t index, const FileEnd& end) override;
    void conversionStarted(std::size_t index) override;
    void conversionEnded(std::size_t index) override;

    void abandonedTemporaryRemoved(const std::string& path) override;
    // Named at once (also when quiet), logged, and counted in the end line.
    void folderLeftOut(const std::string& folder, const std::string& cause) override;

    // The sub-folders left out of the run because they could not be read.
    std::size_t foldersLeftOut() const { return foldersLeftOut_; }

    // Ends the run's output with the end line, which holds the converter's end message when
    // the run is `complete`. A file that started and never finished counts as failed, with the
    // last message shown as its cause.
    void finish(bool complete);

  private:
    using Clock = std::chrono::steady_clock;
    struct FileInWork {
        std::string path;
        Clock::time_point start;
    };

    void record(std::size_t index, const FileEnd& end);
    // The text of a message or question, led by the file it concerns (the last one started)
    // where it does not name that file itself, so that every failure line names its file even
    // without the progress.
    std::string namingTheFile(const std::string& text) const;
    // The text as stderr shows it: on a terminal with the controls in names escaped, so that a
    // file name cannot move the cursor or retitle the window (a line break of a message of
    // several lines stays); elsewhere as it is, for a script that reads it.
    std::string shown(const std::string& text) const;
    void drawProgress(std::size_t index, std::int64_t rows);
    void clearProgress();
    void printLine(const std::string& text);

    TerminalSettings settings_;
    std::mutex mutex_;
    Clock::time_point runStart_ = Clock::now();
    Clock::time_point lastDraw_{};
    std::size_t count_ = 0;
    std::map<std::size_t, FileInWork> inWork_;
    // The files' own conversions: when each started, and how long each took once it ended.
    std::map<std::size_t, Clock::time_point> conversionStart_;
    std::map<std::size_t, Clock::duration> conversionTime_;
    std::int64_t converted_ = 0, skipped_ = 0, failed_ = 0;
    std::size_t foldersLeftOut_ = 0;
    std::string lastStatus_;      // the end message, once a run completed
    std::string lastMessage_;     // the last message shown
    std::string lastFile_;        // the path of the last file started, empty before any
    std::size_t drawnWidth_ = 0;  // columns of the progress line on the terminal, 0 for none
};

}  // namespace tabulon::cli
