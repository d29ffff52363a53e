#pragma once
// The sub-commands of tabulon-convert. Each takes the arguments after its own name and
// returns the process exit status: 0 only for a complete run.

#include <span>
#include <string_view>

namespace tabulon::cli {

using CommandArgs = std::span<char* const>;

struct Command {
    std::string_view name;
    std::string_view summary;
    int (*run)(CommandArgs args);
};

int runXlsx2csv(CommandArgs args);

// Every sub-command, in the order the help lists them.
std::span<const Command> commands();

}  // namespace tabulon::cli
