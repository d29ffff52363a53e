#pragma once
// Removing the temporaries in work when the program is interrupted (Ctrl-C, a termination
// request, a closed terminal, a pipe whose reader went away), before it ends as the
// interruption would have ended it.

namespace tabulon::output {

// SIGINT, SIGTERM, SIGHUP and SIGPIPE on Linux (the process then ends by the same signal:
// status 130, 143, 129 or 141 in a shell); Ctrl-C, Ctrl-Break and the console's close on
// Windows.
void removeOutputsInWorkOnInterrupt();

}  // namespace tabulon::output
