#include <windows.h>

#include "interrupt_cleanup.h"
#include "live_temporaries.h"

namespace tabulon::output {

namespace {

// Runs on a thread of its own; FALSE hands the event on to the default handler, which ends
// the process.
BOOL WINAPI removeAndPassOn(DWORD) {
    removeLiveTemporaries();
    return FALSE;
}

}  // namespace

void removeOutputsInWorkOnInterrupt() { SetConsoleCtrlHandler(removeAndPassOn, TRUE); }

}  // namespace tabulon::output
