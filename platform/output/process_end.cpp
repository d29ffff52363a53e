#include "process_end.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "console_code_pages.h"
#include "live_temporaries.h"
#include "temporary_writers.h"

namespace tabulon::output {

namespace {

// Async-signal-safe (nanosleep) where it has to be.
void sleepOneMillisecond() noexcept {
#ifdef _WIN32
    Sleep(1);
#else
    const timespec span{0, 1'000'000};
    nanosleep(&span, nullptr);
#endif
}

std::atomic<bool> g_ending{false};
std::atomic<int> g_stepsInCreation{0};

static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

// The longest wait for the steps in creation (a copy of an office profile takes a few tens of
// milliseconds); it is reached only when the interruption runs on a thread inside such a step.
constexpr int kLongestStepWaitMs = 1000;

void waitForTheStepsInCreation() noexcept {
    for (int waited = 0; g_stepsInCreation.load() > 0 && waited < kLongestStepWaitMs; ++waited)
        sleepOneMillisecond();
}

}  // namespace

WorkInCreation::WorkInCreation() noexcept {
    g_stepsInCreation.fetch_add(1);
    if (!g_ending.load()) return;
    g_stepsInCreation.fetch_sub(1);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

WorkInCreation::~WorkInCreation() { g_stepsInCreation.fetch_sub(1); }

void undoWorkInProgress() noexcept {
    g_ending.store(true);
    // After the steps in creation, so that an office recorded by one of them is ended too.
    waitForTheStepsInCreation();
    // A writer still running could write a temporary again after its removal.
    endTemporaryWriters();
    removeLiveTemporaries();
}

void endProcessNow(int status) noexcept {
    restoreConsoleCodePages();
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
#endif
    std::_Exit(status);
}

}  // namespace tabulon::output
