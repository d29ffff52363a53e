#pragma once
// tabulon-convert's commands and options, defined once: the parser reads the command line
// with them, --help shows them, and the manual page and the shell completion are written from
// them, so that the four never disagree.

#include <CLI/CLI.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "command_definition.h"

namespace tabulon::cli {

struct CommandSet {
    CLI::App app;
    std::map<std::string, CommandRun> runs;  // by command name
};

// Every command with its options, help and checks.
std::unique_ptr<CommandSet> makeCommandSet();

// The usage lines of the program ("" for the whole program) or of one command, without
// "Usage:": "tabulon-convert csv2xlsx [OPTIONS] SOURCE SAVE".
std::vector<std::string> usageLines(const std::string& command);

// What `--` does and what the exit status says, shown below every help.
extern const char* const kDoubleDashNote;
extern const char* const kExitStatusNote;

// The values an option names (the delimiter and encoding names), for the completion; none for
// an option that takes any text or no value.
std::vector<std::string> namedValues(const std::string& command, const std::string& option);

}  // namespace tabulon::cli
