#pragma once
// What each command of tabulon-convert adds to the one parser: its options on its own
// sub-command, and the run that uses them once the whole line is parsed and checked.

#include <CLI/CLI.hpp>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "run_host.h"

namespace tabulon::cli {

using CommandRun = std::function<int()>;

// An option's help: the English lines, then the same in Chinese on a line of its own.
std::string bilingual(const std::string& english, const std::string& chinese);

// The commands, each adding its options to `command` and returning its run.
CommandRun defineXlsx2csv(CLI::App& command);
CommandRun defineCsv2xlsx(CLI::App& command);
CommandRun defineXls2xlsx(CLI::App& command);

// The names --delimiter takes besides any other text (in any letter case).
std::vector<std::string> delimiterNames();

// The SOURCE and SAVE positional arguments every command takes.
struct Folders {
    std::string source, save;
};
// SAVE may be left out where `saveOptional` (the run then checks that it needs none).
void addFolders(CLI::App& command, Folders& folders, bool saveOptional = false);

// -q/--quiet and --log FILE, which every command takes.
struct Reporting {
    bool quiet = false;
    std::string logPath;
};
void addReporting(CLI::App& command, Reporting& reporting);

// --jobs N, which every command takes: how many files convert at once, 1 to kMostJobs; left
// as 0 (the default: up to one per usable core) when it is not given.
inline constexpr std::size_t kMostJobs = 256;
void addJobs(CLI::App& command, std::size_t& jobs);

// What a run converts: the whole tree of a SOURCE folder (no files listed), or a SOURCE that
// is one file, listed alone under its own folder so that its output lands in SAVE under its
// own name; and the SAVE folder it goes to. Both folders are absolute.
struct SourceInputs {
    std::filesystem::path folder;
    std::vector<std::filesystem::path> files;
    std::filesystem::path saveFolder;
};

// What differs between the commands' runs in a terminal.
struct TerminalRun {
    bool answerYes = false;       // the answer to every yes/no question of the run
    std::string outputExtension;  // of the run's outputs: "csv" or "xlsx"
};

// The whole run of a command: checks SOURCE, SAVE and the log's place (throwing UsageError),
// creates SAVE when it is missing and SOURCE exists (the converter's own check then reports a
// missing SOURCE as the window does), opens the log, runs `convert` with a terminal host, and
// prints the end line. Returns the exit status: 0 when `convert` says the run completed and
// every log record was written, 1 otherwise (SAVE or the log that cannot be made or written
// are named on stderr with their cause; a SAVE made for a log that cannot be opened is removed
// again).
int runInTerminal(const Folders& typed, const Reporting& reporting, const TerminalRun& run,
                  const std::function<bool(const SourceInputs&, RunHost&)>& convert);

// A check that accepts a value when `problem` returns an empty text for it.
CLI::Validator valueCheck(std::function<std::string(const std::string&)> problem);

// The encoding names the codecs know, and the words in `extras`.
CLI::Validator encodingCheck(std::vector<std::string> extras);

}  // namespace tabulon::cli
