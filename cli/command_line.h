#pragma once
// tabulon-convert's whole command line, read by one parser for every command: `--opt value`
// and `--opt=value`, `--` ending the options, every option value checked before any file is
// touched. Wrong arguments exit 2 with one line: a Chinese headline, the English detail and
// "try '... --help'". --help (also "help [COMMAND]") and --version print on stdout and exit 0,
// or 1 when stdout cannot be written.

namespace tabulon::cli {

// Runs the command that argv names (argv[0] is the program) and returns the exit status:
// 0 for a complete run, 1 when the run ended early, 2 for wrong arguments.
int runCommandLine(int argc, const char* const* argv);

}  // namespace tabulon::cli
