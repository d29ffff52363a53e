/*
 * Ties an application's process to the life of ours and limits how long a call on it may hang. A
 * process we started is opened, offered to the kill-on-close job, registered as a temporary writer
 * and given a watcher thread. Around a call, arm() sets a deadline and disarm() tells whether the
 * watcher ended the process meanwhile; they share their state with watch() under mutex_. For other
 * processes no thread runs, so disarm() answers false.
 */
#include "com_process.h"

#include <tlhelp32.h>

#include "temporary_writers.h"

namespace tabulon::automation::com {

std::set<DWORD> runningProcessIds() {
    std::set<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        ids.insert(entry.th32ProcessID);
    CloseHandle(snapshot);
    return ids;
}

KillOnCloseJob::KillOnCloseJob() : job_(CreateJobObjectW(nullptr, nullptr)) {
    if (!job_) return;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    // Without this limit the job would end nothing, so it is dropped and add() then answers false.
    if (!SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job_);
        job_ = nullptr;
    }
}

KillOnCloseJob::~KillOnCloseJob() {
    if (job_) CloseHandle(job_);
}

bool KillOnCloseJob::add(HANDLE process) const {
    return job_ && AssignProcessToJobObject(job_, process);
}

InstanceProcess::InstanceProcess(DWORD processId, bool startedByUs, const KillOnCloseJob& job)
    : startedByUs_(startedByUs) {
    if (processId == 0 || !startedByUs) return;
    process_ =
        OpenProcess(PROCESS_TERMINATE | PROCESS_SET_QUOTA | PROCESS_QUERY_INFORMATION | SYNCHRONIZE,
                    FALSE, processId);
    // These fewer rights still let the watchdog end the process, but the job cannot take it, as
    // that needs PROCESS_SET_QUOTA.
    if (!process_) process_ = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
    if (!process_) return;
    job.add(process_);
    // Ended with the temporary writers when the run is cut short (process_end.h).
    entry_ = output::registerTemporaryWriter(processId);
    watcher_ = std::thread([this] { watch(); });
}

InstanceProcess::~InstanceProcess() {
    if (watcher_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            leaving_ = true;
        }
        changed_.notify_all();
        // The thread uses process_, so it must have finished before the handle is closed.
        watcher_.join();
    }
    output::forgetTemporaryWriter(entry_);
    if (process_) CloseHandle(process_);
}

void InstanceProcess::arm(std::chrono::milliseconds limit) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        armed_ = true;
        ended_ = false;
        deadline_ = std::chrono::steady_clock::now() + limit;
    }
    changed_.notify_all();
}

bool InstanceProcess::disarm() {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
    return ended_;
}

void InstanceProcess::watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!leaving_) {
        if (!armed_) {
            changed_.wait(lock);
            continue;
        }
        // disarm() wakes nobody, so a wait can time out for a call already over. Flag and deadline
        // are therefore read again, as a later arm() may have moved the deadline.
        if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
            std::chrono::steady_clock::now() >= deadline_) {
            TerminateProcess(process_, 1);
            // TerminateProcess returns before the process is gone. The mutex stays held during
            // this wait, so a disarm() arriving now blocks until ended_ is set.
            WaitForSingleObject(process_, 10000);
            ended_ = true;
            armed_ = false;
        }
    }
}

}  // namespace tabulon::automation::com
