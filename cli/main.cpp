// tabulon-convert: the converters of the window, run from a terminal over whole folder trees.

#include <cstdio>
#include <string_view>

#include "commands.h"
#include "interrupt_cleanup.h"
#include "utf8_arguments.h"

using tabulon::cli::commands;

static void printUsage(std::FILE* to) {
    std::fprintf(to, "usage: tabulon-convert COMMAND SOURCE SAVE [OPTIONS]\n\ncommands:\n");
    for (const auto& c : commands())
        std::fprintf(to, "  %-10.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                     static_cast<int>(c.summary.size()), c.summary.data());
    std::fprintf(to, "\n'tabulon-convert COMMAND --help' lists the options of one command.\n");
}

int main(int rawCount, char** rawValues) {
    // Ctrl-C or a termination request leaves no output in work behind.
    tabulon::output::removeOutputsInWorkOnInterrupt();
    tabulon::cli::Utf8Arguments arguments(rawCount, rawValues);
    const int argc = arguments.count();
    char** argv = arguments.values();
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    std::string_view name = argv[1];
    if (name == "--help" || name == "-h") {
        printUsage(stdout);
        return 0;
    }
    for (const auto& c : commands())
        if (c.name == name) return c.run(tabulon::cli::CommandArgs(argv + 2, argv + argc));
    std::fprintf(stderr, "tabulon-convert: unknown command '%s'\n", argv[1]);
    printUsage(stderr);
    return 2;
}
