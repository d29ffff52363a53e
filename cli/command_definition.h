#pragma once
// What each command of tabulon-convert adds to the one parser: its options on its own
// sub-command, and the run that uses them once the whole line is parsed and checked.

#include <CLI/CLI.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "run_host.h"

namespace tabulon::cli {

using CommandRun = std::function<int()>;

// The commands, each adding its options to `command` and returning its run.
CommandRun defineXlsx2csv(CLI::App& command);
CommandRun defineCsv2xlsx(CLI::App& command);
CommandRun defineXls2xlsx(CLI::App& command);

// The SOURCE and SAVE positional arguments every command takes.
struct Folders {
    std::string source, save;
};
void addFolders(CLI::App& command, Folders& folders);

// -q/--quiet and --log FILE, which every command takes.
struct Reporting {
    bool quiet = false;
    std::string logPath;
};
void addReporting(CLI::App& command, Reporting& reporting);

// --jobs N, which every command takes: how many files convert at once, 1 to kMostJobs; left
// as 0 (one per usable core) when it is not given.
inline constexpr std::size_t kMostJobs = 256;
void addJobs(CLI::App& command, std::size_t& jobs);

// What a run converts: the whole tree of a SOURCE folder (no files listed), or a SOURCE that
// is one file, listed alone under its own folder so that its output lands in SAVE under its
// own name.
struct SourceInputs {
    std::string folder;
    std::vector<std::string> files;
};

// The whole run of a command: opens the log, creates SAVE when it is missing and SOURCE exists
// (the converter's own check then reports a missing SOURCE as the window does), runs
// `convert` with a terminal host answering every question with `answerYes`, and prints the end
// line. Returns the exit status: 0 when `convert` says the run completed and every log record
// was written, 1 otherwise (SAVE or the log that cannot be made or written are named on stderr
// with their cause).
int runInTerminal(const Folders& folders, const Reporting& reporting, bool answerYes,
                  const std::function<bool(const SourceInputs&, RunHost&)>& convert);

// A check that accepts a value when `problem` returns an empty text for it.
CLI::Validator valueCheck(std::function<std::string(const std::string&)> problem);

// The encoding names the codecs know, and the words in `extras`.
CLI::Validator encodingCheck(std::vector<std::string> extras);

}  // namespace tabulon::cli
