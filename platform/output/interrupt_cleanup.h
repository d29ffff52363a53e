#pragma once
// Removing the temporaries in work when the program is interrupted (Ctrl-C, a termination
// request, a closed terminal, a pipe whose reader went away), before it ends as the
// interruption would have ended it.

namespace tabulon::output {

// SIGINT, SIGTERM, SIGHUP and SIGPIPE on Linux (the process then ends by the same signal:
// status 130, 143, 129 or 141 in a shell); on Windows Ctrl-C and Ctrl-Break (status 130), and
// the console's close, a log-off or a shut-down (status 143).
void removeOutputsInWorkOnInterrupt();

}  // namespace tabulon::output
