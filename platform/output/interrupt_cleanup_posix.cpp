#include <signal.h>

#include <initializer_list>

#include "interrupt_cleanup.h"
#include "process_end.h"

namespace tabulon::output {

namespace {

extern "C" void removeAndEnd(int signalNumber) {
    undoWorkInProgress();
    // Ends the process by the same signal, so that its parent sees what ended it.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

}  // namespace

void removeOutputsInWorkOnInterrupt() {
    struct sigaction action {};
    action.sa_handler = removeAndEnd;
    sigemptyset(&action.sa_mask);
    // SIGHUP: the terminal was closed; SIGPIPE: the reader of a pipe went away ("| head -1").
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        struct sigaction previous {};
        // A signal that the caller's parent chose to ignore stays ignored.
        if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(signalNumber, &action, nullptr);
    }
}

}  // namespace tabulon::output
