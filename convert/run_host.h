#pragma once
// The seam between a converter core and whoever runs it: the window (status line, message
// boxes) or the terminal (stderr, answers from flags). Every text is UTF-8.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "path_text.h"

namespace tabulon {

// How one input file of a run ended.
enum class FileStatus { Converted, Skipped, Failed };

struct FileEnd {
    FileStatus status = FileStatus::Converted;
    std::vector<std::string> outputs;  // the files written whole for this input
    std::optional<std::int64_t> rows;  // rows written, where the converter counts them
    std::string cause;                 // the message shown for a failure or a skip
};

class RunHost {
  public:
    virtual ~RunHost() = default;

    // The status line: the path of the file in work, then the end message.
    virtual void setStatus(const std::string& text) = 0;

    // A modal notice; the run goes on once it has been acknowledged.
    virtual void showMessage(const std::string& title, const std::string& text) = 0;

    // A failure's notice with the system's or the reader's own words for the cause, which the
    // window's text leaves out; the window shows its text alone.
    virtual void showFailure(const std::string& title, const std::string& text,
                             const std::string& /*cause*/) {
        showMessage(title, text);
    }

    // A yes/no question; true means yes.
    virtual bool askYesNo(const std::string& title, const std::string& text) = 0;

    // Notices for a terminal's progress and a run log; the window has no use for them. Each
    // names the input by its index in the run's list (from 0), so that files converted at the
    // same time can be told apart. fileStarted and fileFinished come in list order from the
    // run's thread; rowsDone may come from a converter's writing thread, also for a file that
    // converts ahead of its turn and has not started yet.
    virtual void fileStarted(std::size_t /*index*/, std::size_t /*count*/,
                             const std::string& /*path*/) {}
    virtual void rowsDone(std::size_t /*index*/, std::int64_t /*rows*/) {}
    virtual void fileFinished(std::size_t /*index*/, const FileEnd& /*end*/) {}
    // On the worker that converts the input, as its own conversion starts and ends (ahead of
    // its turn when files convert at once): the time between is the time the file took.
    virtual void conversionStarted(std::size_t /*index*/) {}
    virtual void conversionEnded(std::size_t /*index*/) {}

    // Notices that the run tells and goes on; from any thread.
    // A temporary that an earlier run left in an output folder when it was killed, removed.
    virtual void abandonedTemporaryRemoved(const std::string& /*path*/) {}
    // A sub-folder of the source folder that cannot be read (`cause`, the system's words): its
    // files are left out of the run, which converts the rest and does not count as complete.
    virtual void folderLeftOut(const std::string& /*folder*/, const std::string& /*cause*/) {}
};

// Tells the host when a file's own conversion starts and when it ends, whichever way it ends.
class ConversionSpan {
  public:
    ConversionSpan(RunHost& host, std::size_t index) : host_(host), index_(index) {
        host_.conversionStarted(index_);
    }
    ~ConversionSpan() { host_.conversionEnded(index_); }
    ConversionSpan(const ConversionSpan&) = delete;
    ConversionSpan& operator=(const ConversionSpan&) = delete;

  private:
    RunHost& host_;
    std::size_t index_;
};

// Thrown into a file's conversion once the run has ended before the file's turn (an earlier
// file failed): the file's outputs would be dropped anyway.
struct RunStopped : std::runtime_error {
    RunStopped() : std::runtime_error("the run ended before this file's turn") {}
};

// A run's input `index` of `inputs` comes into work: the status line shows it and the host
// hears that it started.
inline void announceFileInWork(RunHost& host, const std::vector<std::filesystem::path>& inputs,
                               std::size_t index) {
    const std::string shown = files::utf8FromPath(inputs[index]);
    host.setStatus(shown);
    host.fileStarted(index, inputs.size(), shown);
}

// Counts the rows written for one input and tells the host every few thousand rows; there it
// also ends the file's conversion with RunStopped once `stop` is set.
class RowCounter {
  public:
    RowCounter(RunHost& host, std::size_t index, const std::atomic<bool>* stop = nullptr)
        : host_(host), index_(index), stop_(stop) {}

    void add() {
        if ((++rows_ & kNoticeEvery) != 0) return;
        if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) throw RunStopped();
        host_.rowsDone(index_, rows_);
    }
    // Rows after `mark` are void: their file starts over.
    void restartFrom(std::int64_t mark) { rows_ = mark; }
    std::int64_t rows() const { return rows_; }

  private:
    static constexpr std::int64_t kNoticeEvery = 0xFFF;  // 4096 rows, minus one as a mask
    RunHost& host_;
    std::size_t index_;
    const std::atomic<bool>* stop_;
    std::int64_t rows_ = 0;
};

}  // namespace tabulon
