#include "com_process.h"

#include <tlhelp32.h>

#include <atomic>

namespace tabulon::automation::com {

namespace {

// More than the instances a run starts at once.
constexpr int kMostInstances = 64;
// How long a terminated instance is waited for.
constexpr DWORD kEndWaitMs = 2000;

std::atomic<HANDLE> g_instances[kMostInstances];

int recordInstance(HANDLE process) {
    for (int entry = 0; entry < kMostInstances; ++entry) {
        HANDLE expected = nullptr;
        if (g_instances[entry].compare_exchange_strong(expected, process)) return entry;
    }
    return -1;
}

BOOL WINAPI endInstancesAndPassOn(DWORD) {
    endInstancesWeStarted();
    return FALSE;  // the handlers installed before this one run next
}

}  // namespace

void endInstancesWeStarted() noexcept {
    for (std::atomic<HANDLE>& instance : g_instances)
        if (HANDLE process = instance.load()) TerminateProcess(process, 1);
    for (std::atomic<HANDLE>& instance : g_instances)
        if (HANDLE process = instance.load()) WaitForSingleObject(process, kEndWaitMs);
}

void endInstancesOnInterrupt() {
    static std::once_flag installed;
    std::call_once(installed, [] { SetConsoleCtrlHandler(endInstancesAndPassOn, TRUE); });
}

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
    if (!process_) process_ = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
    if (!process_) return;
    job.add(process_);
    entry_ = recordInstance(process_);
    watcher_ = std::thread([this] { watch(); });
}

InstanceProcess::~InstanceProcess() {
    if (watcher_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            leaving_ = true;
        }
        changed_.notify_all();
        watcher_.join();
    }
    if (entry_ >= 0) g_instances[entry_].store(nullptr);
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
        if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
            std::chrono::steady_clock::now() >= deadline_) {
            TerminateProcess(process_, 1);
            WaitForSingleObject(process_, 10000);
            ended_ = true;
            armed_ = false;
        }
    }
}

}  // namespace tabulon::automation::com
