/*
 * Starts tabulon-convert with fork and execv and collects its end with waitpid. running() polls
 * and wait() blocks; whichever sees the end first sets ended_ and leaves the raw status in
 * status_, and later calls answer from these fields instead of waiting for a pid already
 * collected. The destructor uses both, so that no child outlives its object. Two helpers list the
 * files of a folder and recognise temporary names.
 */
#include "child_conversion.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "output_file.h"

namespace tabulon::testdoubles {

ChildConversion::ChildConversion(const std::string& command, const std::filesystem::path& source,
                                 const std::filesystem::path& save,
                                 const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {TABULON_CONVERT, command, source.string(), save.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("cannot fork");
    if (pid_ == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        // As a terminal starts it, whatever the test runner ignores (nohup ignores SIGHUP).
        ::signal(SIGHUP, SIG_DFL);
        ::signal(SIGPIPE, SIG_DFL);
        std::vector<char*> argv;
        // execv wants mutable pointers; these point into the child's own copy of `arguments`.
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output copied
        // from the test process.
        _exit(127);
    }
}

ChildConversion::~ChildConversion() {
    // running() also collects a child that has just ended, so kill is not sent to a pid already
    // given back.
    if (pid_ > 0 && running()) {
        kill(pid_, SIGKILL);
        wait();
    }
}

bool ChildConversion::running() {
    if (ended_) return false;
    pid_t done = waitpid(pid_, &status_, WNOHANG);
    if (done == pid_) ended_ = true;
    return !ended_;
}

void ChildConversion::signal(int signalNumber) const { kill(pid_, signalNumber); }

int ChildConversion::wait() {
    if (!ended_) {
        // A signal that interrupts waitpid gives EINTR; the wait then starts again.
        while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        ended_ = true;
    }
    return status_;
}

std::vector<std::string> filesUnder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (!entry.is_directory()) names.push_back(entry.path().lexically_relative(folder));
    // Directory iteration has no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

bool isTemporaryName(const std::filesystem::path& path) {
    return output::isTemporaryName(path.filename().string());
}

}  // namespace tabulon::testdoubles
