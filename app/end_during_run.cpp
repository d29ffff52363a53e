/*
 * Cleans up explicitly before _Exit, which runs no destructors or atexit handlers.
 */
#include "end_during_run.h"

#include <cstdio>
#include <cstdlib>

#include "live_temporaries.h"

void endDuringRun() {
    tabulon::output::removeLiveTemporaries();
    std::fflush(nullptr);
    std::_Exit(0);
}
