#pragma once
// The end of the process when a run is cut short: an interruption (interrupt_cleanup.h) or the
// window closed during a run. What the run has in work is undone first, then the process ends
// at once: no exit handler, static destructor or library teardown runs, because the run's
// threads may still hold locks that these would wait on for ever (under Wine, ExitProcess
// unloading a library waited at full CPU on the heap lock of a worker thread it had killed).

namespace tabulon::output {

// Exit statuses of a run cut short, as a shell shows them on either system.
constexpr int kInterruptedStatus = 130;  // Ctrl-C (128 + SIGINT)
constexpr int kTerminatedStatus = 143;   // a termination request (128 + SIGTERM)
constexpr int kClosedWindowStatus = 1;   // the window closed during a run

// Marks the process as ending, waits for the steps in creation (WorkInCreation), ends the
// processes that write temporaries for this one, then removes every temporary in work
// (temporary_writers.h, live_temporaries.h); async-signal-safe. The run's threads go on
// meanwhile, but start no such step any more.
void undoWorkInProgress() noexcept;

// Gives the console its code pages back (console_code_pages.h) and ends the process with
// `status` at once: TerminateProcess on Windows, _Exit elsewhere.
[[noreturn]] void endProcessNow(int status) noexcept;

// Held by a thread of the run over a step that creates what the end removes or ends (a
// temporary and its record, an office's private folder and its profile, an office process and
// its record). Once undoWorkInProgress has begun, a new one never returns (the thread waits for
// the end: its step would come after the removal); and undoWorkInProgress waits for those
// already held (a second at most) before it ends or removes anything, so that no step creates
// anything after the removal.
class WorkInCreation {
  public:
    WorkInCreation() noexcept;
    ~WorkInCreation();
    WorkInCreation(const WorkInCreation&) = delete;
    WorkInCreation& operator=(const WorkInCreation&) = delete;
};

}  // namespace tabulon::output
