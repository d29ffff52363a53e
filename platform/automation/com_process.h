#pragma once
// The process behind an application instance on Windows (Excel or WPS through COM): found by
// its main window (Application.Hwnd), told apart from one that was running before we asked for
// the instance, held in a job object that ends it with our process, and ended when a call on it
// does not return in time. Windows only.

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace tabulon::automation::com {

// The IDs of the processes running now.
std::set<DWORD> runningProcessIds();

// A job object that ends every process in it once its last handle closes, also when our
// process is killed (JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE); null where it cannot be made.
class KillOnCloseJob {
  public:
    KillOnCloseJob();
    ~KillOnCloseJob();
    KillOnCloseJob(const KillOnCloseJob&) = delete;
    KillOnCloseJob& operator=(const KillOnCloseJob&) = delete;

    // Puts `process` in the job; false where the system refuses.
    bool add(HANDLE process) const;

  private:
    HANDLE job_ = nullptr;
};

class InstanceProcess {
  public:
    // `processId` 0: the process is not known (the application has no Hwnd), so it can be
    // neither watched nor ended. `startedByUs`: it was not running before the instance was
    // asked for; only such a process is put in `job` and ever ended.
    InstanceProcess(DWORD processId, bool startedByUs, const KillOnCloseJob& job);
    ~InstanceProcess();
    InstanceProcess(const InstanceProcess&) = delete;
    InstanceProcess& operator=(const InstanceProcess&) = delete;

    bool startedByUs() const { return startedByUs_; }

    // Watches one call: when disarm() has not come within `limit`, the process is ended (one
    // we started), so that the call returns with the application gone.
    void arm(std::chrono::milliseconds limit);
    // True when the watchdog ended the process during the call just watched.
    bool disarm();

  private:
    void watch();

    bool startedByUs_;
    HANDLE process_ = nullptr;
    int entry_ = -1;  // among the temporary writers (temporary_writers.h)
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false, ended_ = false, leaving_ = false;
    std::chrono::steady_clock::time_point deadline_;
    std::thread watcher_;
};

}  // namespace tabulon::automation::com
