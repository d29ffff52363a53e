// tabulon-convert: the converters of the window, run from a terminal over whole folder trees.

#include "command_line.h"
#include "utf8_arguments.h"

int main(int rawCount, char** rawValues) {
    tabulon::cli::Utf8Arguments arguments(rawCount, rawValues);
    return tabulon::cli::runCommandLine(arguments.count(), arguments.values());
}
