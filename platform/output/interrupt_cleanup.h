#pragma once
// Removing the temporaries in work when the program is interrupted (Ctrl-C, a termination
// request), before it ends as the interruption would have ended it.

namespace tabulon::output {

// SIGINT and SIGTERM on Linux (the process then ends by the same signal: status 130 or 143
// in a shell); on Windows Ctrl-C and Ctrl-Break (status 130), and the console's close, a log-off
// or a shut-down (status 143).
void removeOutputsInWorkOnInterrupt();

}  // namespace tabulon::output
