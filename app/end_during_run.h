#pragma once
// The end of the program when the window was closed while a conversion still runs.

#include "tabulon_global.h"

// Ends the process at once, before anything is torn down under the worker: the run's
// applications are ended (the offices, or the Excel or WPS instances it started), then the
// outputs in work and the offices' private folders are removed, and buffered output is flushed;
// exit status 1, as for any run that ended early.
[[noreturn]] TABULON_EXPORT void endDuringRun();
