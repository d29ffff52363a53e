#pragma once
// What each command of tabulon-convert adds to the one parser: its options on its own
// sub-command, and the run that uses them once the whole line is parsed and checked.

#include <CLI/CLI.hpp>

#include <functional>
#include <string>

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

// Creates the SAVE folder when it is missing and SOURCE is an existing folder (the converter's
// own check then reports a missing SOURCE as the window does). Returns false, with the cause on
// stderr, when SAVE cannot be created.
bool prepareSaveFolder(const Folders& folders);

// A check that accepts a value when `problem` returns an empty text for it.
CLI::Validator valueCheck(std::function<std::string(const std::string&)> problem);

// The encoding names the codecs know; `extra` is one more accepted word ("" for none).
CLI::Validator encodingCheck(std::string extra);

}  // namespace tabulon::cli
