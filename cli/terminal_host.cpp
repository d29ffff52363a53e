/*
 * Keeps the account of a run and writes it to stderr. A file enters inWork_ with fileStarted and
 * leaves it through record, which counts it, logs it and drops its timings; finish sends whatever
 * is still there down the same path, then prints the end line. The public calls that change state
 * work under mutex_, and the private helpers rely on that and take no lock themselves. Messages go
 * through printLine, which wipes the progress line first, so that the two do not share a line.
 */
#include "terminal_host.h"

#include <algorithm>
#include <cstdio>

#include "messages.h"
#include "progress_line.h"
#include "run_common.h"
#include "run_failure.h"
#include "terminal.h"
#include "visible_text.h"

namespace tabulon::cli {

namespace {

constexpr std::chrono::milliseconds kRedrawEvery{250};

}  // namespace

TerminalHost::TerminalHost(TerminalSettings settings) : settings_(settings) {}

void TerminalHost::setStatus(const std::string& text) {
    // The progress line shows the file in work; the last status of a complete run is its end
    // message.
    std::lock_guard lock(mutex_);
    lastStatus_ = text;
}

void TerminalHost::showMessage(const std::string& title, const std::string& text) {
    std::lock_guard lock(mutex_);
    // Kept without title, file name or escaping, since finish may log it as the cause of a file
    // that never ended.
    lastMessage_ = text;
    printLine(title + " " + shown(namingTheFile(text)));
}

void TerminalHost::showFailure(const std::string& title, const std::string& text,
                               const std::string& cause) {
    // No lock here: showMessage takes mutex_, and a std::mutex must not be locked twice by one
    // thread.
    showMessage(title, withSystemCause(text, cause));
}

bool TerminalHost::askYesNo(const std::string& title, const std::string& text) {
    std::lock_guard lock(mutex_);
    lastMessage_ = text;
    // The answer ends the question's own line; a cause under the question follows it.
    const std::string question = shown(namingTheFile(text));
    // Without a line feed find gives npos, which min turns into the text's size, so that the last
    // substr is empty and does not throw. Title and file name aside, "Skip it?\nbad file" answered
    // yes prints "Skip it? yes" and then "bad file".
    const std::size_t lineEnd = std::min(question.find('\n'), question.size());
    printLine(title + " " + question.substr(0, lineEnd) + " " +
              (settings_.answerYes ? "yes" : "no") + question.substr(lineEnd));
    return settings_.answerYes;
}

void TerminalHost::fileStarted(std::size_t index, std::size_t count, const std::string& path) {
    std::lock_guard lock(mutex_);
    count_ = count;
    inWork_[index] = {path, Clock::now()};
    lastFile_ = path;
    if (settings_.quiet) return;
    // A first draw with 0 rows; drawProgress drops it when another draw came less than 250 ms
    // before.
    if (settings_.liveLine) {
        drawProgress(index, 0);
    } else {
        std::fprintf(stderr, "[%zu/%zu] %s\n", index + 1, count, path.c_str());
    }
}

void TerminalHost::rowsDone(std::size_t index, std::int64_t rows) {
    std::lock_guard lock(mutex_);
    if (!settings_.quiet && settings_.liveLine) drawProgress(index, rows);
}

void TerminalHost::fileFinished(std::size_t index, const FileEnd& end) {
    std::lock_guard lock(mutex_);
    record(index, end);
}

void TerminalHost::conversionStarted(std::size_t index) {
    std::lock_guard lock(mutex_);
    conversionStart_[index] = Clock::now();
}

void TerminalHost::conversionEnded(std::size_t index) {
    std::lock_guard lock(mutex_);
    const auto start = conversionStart_.find(index);
    if (start == conversionStart_.end()) return;
    // Kept until record reads it, so this call must come before fileFinished for the time to reach
    // the log.
    conversionTime_[index] = Clock::now() - start->second;
    conversionStart_.erase(start);
}

void TerminalHost::abandonedTemporaryRemoved(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (!settings_.quiet) printLine(kAbandonedTemporaryRemoved + path);
}

void TerminalHost::folderLeftOut(const std::string& folder, const std::string& cause) {
    std::lock_guard lock(mutex_);
    // Counted apart from skipped_, although its log record has the status Skipped: the folder was
    // not a file in work.
    ++foldersLeftOut_;
    const std::string text = folderFailureText(kFolderLeftOut, folder, cause);
    printLine(std::string(kErrTitle) + " " + text);
    if (settings_.log) settings_.log->write(folder, {FileStatus::Skipped, {}, {}, text}, 0.0);
}

void TerminalHost::finish(bool complete) {
    std::lock_guard lock(mutex_);
    // record erases the entry it handles, which is what ends this loop; the lowest index goes
    // first.
    while (!inWork_.empty()) {
        FileEnd end;
        end.status = FileStatus::Failed;
        end.cause = lastMessage_;
        record(inWork_.begin()->first, end);
    }
    clearProgress();
    if (settings_.quiet) return;
    const std::chrono::duration<double> elapsed = Clock::now() - runStart_;
    const std::string counts =
        "converted " + std::to_string(converted_) + ", skipped " + std::to_string(skipped_) +
        ", failed " + std::to_string(failed_) +
        (foldersLeftOut_ > 0 ? ", unreadable folders left out " + std::to_string(foldersLeftOut_)
                             : std::string()) +
        " in " + formatSeconds(elapsed.count()) + " s";
    if (complete) {
        std::fprintf(stderr, "%s (%s)\n", lastStatus_.c_str(), counts.c_str());
    } else {
        std::fprintf(stderr, "stopped early: %s\n", counts.c_str());
    }
}

void TerminalHost::record(std::size_t index, const FileEnd& end) {
    const auto file = inWork_.find(index);
    // An index not in work is ignored, so a file ended twice is counted and logged once.
    if (file == inWork_.end()) return;
    switch (end.status) {
        case FileStatus::Converted:
            ++converted_;
            break;
        case FileStatus::Skipped:
            ++skipped_;
            break;
        case FileStatus::Failed:
            ++failed_;
            break;
    }
    if (settings_.log) {
        // The file's own conversion where the converter told it, else the time since its turn.
        const auto own = conversionTime_.find(index);
        const std::chrono::duration<double> seconds =
            own != conversionTime_.end() ? own->second : Clock::now() - file->second.start;
        settings_.log->write(file->second.path, end, seconds.count());
    }
    // Both timings go with the file, so a later start under the same index cannot pick up an old
    // one.
    conversionTime_.erase(index);
    conversionStart_.erase(index);
    inWork_.erase(file);
}

std::string TerminalHost::namingTheFile(const std::string& text) const {
    if (lastFile_.empty() || text.find(lastFile_) != std::string::npos) return text;
    return lastFile_ + ": " + text;
}

std::string TerminalHost::shown(const std::string& text) const {
    return settings_.liveLine ? visibleText(text, LineBreaks::Kept) : text;
}

void TerminalHost::drawProgress(std::size_t index, std::int64_t rows) {
    const auto file = inWork_.find(index);
    const Clock::time_point now = Clock::now();
    // Draws that come too soon are dropped, not postponed: rows reported 100 ms after a draw wait
    // for a later call.
    if (file == inWork_.end() || now - lastDraw_ < kRedrawEvery) return;
    lastDraw_ = now;
    // One column short of the width: a character in the last column makes some terminals
    // wrap already.
    const std::size_t room = std::max<std::size_t>(stderrColumns(), 2) - 1;
    const std::string line = progressLine(index, count_, shown(file->second.path), rows, room);
    const std::size_t width = terminalColumns(line);
    // Spaces cover what is left of a longer line drawn before.
    const std::size_t cover = drawnWidth_ > width ? drawnWidth_ - width : 0;
    std::fprintf(stderr, "\r%s%s", line.c_str(), std::string(cover, ' ').c_str());
    std::fflush(stderr);
    // The padding counts as drawn: after 60 columns, a line of 45 gets 15 spaces and the width
    // stays 60, so clearProgress still wipes all of it.
    drawnWidth_ = width + cover;
}

void TerminalHost::clearProgress() {
    // Zero means that no progress line stands on the terminal, so output without a live line gets
    // no stray carriage returns.
    if (drawnWidth_ == 0) return;
    std::fprintf(stderr, "\r%s\r", std::string(drawnWidth_, ' ').c_str());
    drawnWidth_ = 0;
}

void TerminalHost::printLine(const std::string& text) {
    clearProgress();
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace tabulon::cli
