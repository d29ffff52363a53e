// tabulon-convert: the converters of the window, run from a terminal over whole folder trees.

#include "command_line.h"
#include "interrupt_cleanup.h"
#include "utf8_arguments.h"

int main(int rawCount, char** rawValues) {
    // Ctrl-C, a termination request, a closed terminal or a closed pipe leaves no output in
    // work behind.
    tabulon::output::removeOutputsInWorkOnInterrupt();
    tabulon::cli::Utf8Arguments arguments(rawCount, rawValues);
    return tabulon::cli::runCommandLine(arguments.count(), arguments.values());
}
