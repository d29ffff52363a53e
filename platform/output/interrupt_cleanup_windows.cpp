#include <windows.h>

#include "interrupt_cleanup.h"
#include "process_end.h"

namespace tabulon::output {

namespace {

// Runs on a thread of its own while the run's threads go on. The process ends here, with the
// status a shell shows for the interruption, rather than through the default handler's
// ExitProcess, which can wait for ever on a lock held by a thread that it has killed.
BOOL WINAPI undoAndEnd(DWORD event) {
    undoWorkInProgress();
    const bool interrupted = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    endProcessNow(interrupted ? kInterruptedStatus : kTerminatedStatus);
}

}  // namespace

void removeOutputsInWorkOnInterrupt() { SetConsoleCtrlHandler(undoAndEnd, TRUE); }

}  // namespace tabulon::output
