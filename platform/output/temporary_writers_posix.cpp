#include "temporary_writers.h"

#include <signal.h>
#include <time.h>

#include <atomic>

namespace tabulon::output {

namespace {

// More than the offices a run may start at once.
constexpr int kMostWriters = 64;

// A killed process runs none of its own code again, but a call it was making (a write, a
// rename) may still finish: this long is left for that.
constexpr long kCallsInFlightNs = 50'000'000;

std::atomic<pid_t> writers[kMostWriters];

static_assert(std::atomic<pid_t>::is_always_lock_free, "read from a signal handler");

}  // namespace

int registerTemporaryWriter(WriterProcess group) noexcept {
    for (int entry = 0; entry < kMostWriters; ++entry) {
        pid_t expected = 0;
        if (writers[entry].compare_exchange_strong(expected, group)) return entry;
    }
    return -1;
}

void forgetTemporaryWriter(int entry) noexcept {
    if (entry >= 0 && entry < kMostWriters) writers[entry].store(0);
}

void endTemporaryWriters() noexcept {
    // Nothing here waits for a process: the other threads go on while this runs and may record
    // a writer just started, which has no temporary yet and ends with this process.
    bool killed = false;
    for (std::atomic<pid_t>& writer : writers) {
        if (const pid_t group = writer.load(); group > 0) {
            kill(-group, SIGKILL);
            killed = true;
        }
    }
    if (!killed) return;
    const timespec span{0, kCallsInFlightNs};
    nanosleep(&span, nullptr);
}

}  // namespace tabulon::output
