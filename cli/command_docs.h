#pragma once
// The manual page tabulon-convert(1) and the bash completion, written from the same command
// set as the parser and --help.

#include <string>

#include "command_set.h"

namespace tabulon::cli {

// The manual page in man(7) markup, UTF-8: every command with its usage, description and
// options (each with its English and Chinese help), what "--" does and the exit status.
std::string manPage(const CommandSet& set);

// A bash completion script for the commands, their options, the option values that have
// names (delimiters, encodings) and files where a path goes.
std::string bashCompletion(const CommandSet& set);

}  // namespace tabulon::cli
