#pragma once
// tabulon-convert's command line run in the test's own process, stdout and stderr captured.

#include <string>
#include <vector>

namespace tabulon::cli {

struct CommandOutcome {
    int status;
    std::string out, err;
};

// Runs "tabulon-convert ARGS...".
CommandOutcome runInProcess(std::vector<std::string> args);

}  // namespace tabulon::cli
