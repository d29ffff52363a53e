#pragma once
// A helper program run as a child in a process group of its own, its standard input and output
// one socket to us. Killing the group also ends whatever the helper started (the office), and
// the helper dies with the thread that started it. Until it is reaped its group is recorded as a
// writer of temporaries (temporary_writers.h): an interruption kills it before removing them.

#include <sys/types.h>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tabulon::automation {

class HelperProcess {
  public:
    // Throws std::system_error when the process cannot be created.
    HelperProcess(const std::string& program, const std::vector<std::string>& args);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // Sends one line; false when the helper has gone.
    bool sendLine(const std::string& line);

    enum class Read { Line, Closed, TimedOut };
    // Waits up to `timeout` for the next line (its line break removed).
    Read readLine(std::string& line, std::chrono::milliseconds timeout);

    // The helper's exit status once it has ended within `timeout` (-1: killed by a signal);
    // nullopt while it still runs.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

    // Ends the helper's whole process group at once.
    void killGroup();

  private:
    // Forgets the group as a writer of temporaries, then reaps the helper, which has ended or
    // been killed: once reaped, its id may be another process's. Returns its wait status.
    int reap();

    pid_t pid_ = -1;
    int socket_ = -1;
    int writer_ = -1;  // its entry among the writers of temporaries
    bool reaped_ = false;
    std::string buffer_;
};

}  // namespace tabulon::automation
