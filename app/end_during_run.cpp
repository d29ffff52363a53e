#include "end_during_run.h"

#include <cstdio>
#include <cstdlib>

#include "automation.h"
#include "live_temporaries.h"

void endDuringRun() {
    tabulon::automation::endApplicationsOfThisProcess();
    tabulon::output::removeLiveTemporaries();
    std::fflush(nullptr);
    std::_Exit(0);
}
