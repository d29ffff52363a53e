#include <windows.h>

#include <atomic>

#include "temporary_writers.h"

namespace tabulon::output {

namespace {

// More than the instances a run may start at once.
constexpr int kMostWriters = 64;

// A terminated process may still finish a write in flight; its end is awaited this long.
constexpr DWORD kCallsInFlightMs = 2000;

// Handles opened at registration, so that the process id cannot name another process later.
std::atomic<HANDLE> writers[kMostWriters];

}  // namespace

int registerTemporaryWriter(WriterProcess process) noexcept {
    HANDLE handle = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process);
    if (handle == nullptr) return -1;
    for (int entry = 0; entry < kMostWriters; ++entry) {
        HANDLE expected = nullptr;
        if (writers[entry].compare_exchange_strong(expected, handle)) return entry;
    }
    CloseHandle(handle);
    return -1;
}

void forgetTemporaryWriter(int entry) noexcept {
    if (entry < 0 || entry >= kMostWriters) return;
    if (HANDLE handle = writers[entry].exchange(nullptr)) CloseHandle(handle);
}

void endTemporaryWriters() noexcept {
    for (std::atomic<HANDLE>& writer : writers) {
        if (HANDLE handle = writer.load()) TerminateProcess(handle, 1);
    }
    // TerminateProcess only starts the end: a process is gone, its files closed, once its handle
    // is signalled.
    for (std::atomic<HANDLE>& writer : writers) {
        if (HANDLE handle = writer.load()) WaitForSingleObject(handle, kCallsInFlightMs);
    }
}

}  // namespace tabulon::output
