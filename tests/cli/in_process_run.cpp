/*
 * Builds an argv from the arguments, calls runCommandLine between the start and end of gtest's
 * captures, and returns the status with both texts.
 */
#include "in_process_run.h"

#include <gtest/gtest.h>

#include "command_line.h"

namespace tabulon::cli {

CommandOutcome runInProcess(std::vector<std::string> args) {
    // Must precede the c_str() calls, since inserting moves the strings.
    args.insert(args.begin(), "tabulon-convert");
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = runCommandLine(static_cast<int>(argv.size()), argv.data());
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    return {status, out, err};
}

}  // namespace tabulon::cli
