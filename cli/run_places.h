#pragma once
// Where a command's run reads and writes, checked before anything is touched: SOURCE, SAVE
// and the --log file as typed. On the command line every folder is a path ("." is the working
// folder); "-" (standard input or output) is none.

#include <filesystem>
#include <string>

namespace tabulon::cli {

struct RunPlacesTyped {
    std::string source, save, log;  // log empty: no log
    std::string outputExtension;    // of the run's outputs: "csv" or "xlsx"
};

// Throws UsageError when SOURCE or SAVE is "-"; when SAVE does not exist and ends in the
// outputs' extension, as a file's name would (SAVE is a folder); and when the log would
// destroy what the run reads or writes: a log that is SOURCE or SAVE, the SOURCE file, a file
// inside the SOURCE folder (outside a SAVE within it, which the listing leaves out), or a file
// inside SAVE with the outputs' extension.
void checkRunPlaces(const RunPlacesTyped& places);

// The folder as typed made absolute and normalised, so that "." reaches the converter as the
// working folder it names; empty stays empty.
std::filesystem::path absoluteFolder(const std::string& typed);

}  // namespace tabulon::cli
