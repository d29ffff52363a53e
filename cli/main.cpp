// tabulon-convert: the converters of the window, run from a terminal over whole folder trees.

#include "command_line.h"
#include "console_code_pages.h"
#include "interrupt_cleanup.h"
#include "utf8_arguments.h"

int main(int rawCount, char** rawValues) {
    // Ctrl-C, a termination request, a closed terminal or a closed pipe leaves no output in
    // work behind.
    tabulon::output::removeOutputsInWorkOnInterrupt();
    // Every text the commands print is UTF-8; the console gets its own code pages back at the
    // end, also when an interruption ends the process.
    const tabulon::output::Utf8Console console;
    tabulon::cli::Utf8Arguments arguments(rawCount, rawValues);
    return tabulon::cli::runCommandLine(arguments.count(), arguments.values());
}
