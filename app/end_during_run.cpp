/*
 * Discards unfinished output, then the office files, flushes every C output stream and never
 * returns.
 */
#include "end_during_run.h"

#include <cstdio>

#include "automation.h"
#include "process_end.h"

void endDuringRun() {
    tabulon::output::undoWorkInProgress();
    tabulon::automation::removeOfficeFilesOfThisProcess();
    std::fflush(nullptr);
    tabulon::output::endProcessNow(tabulon::output::kClosedWindowStatus);
}
