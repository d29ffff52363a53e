#pragma once
// The end of the program when the window was closed while a conversion still runs.

#include "tabulon_global.h"

// Ends the process at once, before anything is torn down under the worker: the application
// instances of an XLS to XLSX run are ended, then the output that the worker was writing is
// removed, then buffered output is flushed; exit status 0.
[[noreturn]] TABULON_EXPORT void endDuringRun();
