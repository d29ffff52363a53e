// The private folders of runs that ended by a signal are removed by the next run; folders of
// runs still going, and everything else in the temporary folder, stay.
#include "ended_run_folders.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace tabulon::automation {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended.
pid_t endedProcess() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return pid;
}

TEST(EndedRunFolders, OnlyTheFoldersOfEndedRunsAreRemoved) {
    const fs::path temp = fs::temp_directory_path() / ("ended-runs-" + std::to_string(getpid()));
    fs::remove_all(temp);
    const std::string ended = std::to_string(endedProcess());
    const std::string running = std::to_string(getpid());
    for (const std::string& folder :
         {"tabulon-office-" + ended + "-a1b2c3", "tabulon-office-" + running + "-d4e5f6",
          std::string("tabulon-office-x1y2z3"), "other-" + ended + "-a1b2c3"})
        fs::create_directories(temp / folder / "profile" / "user");
    std::ofstream(temp / ("tabulon-office-" + ended + "-a1b2c3") / "profile" / "user" / "x") << 1;
    std::ofstream(temp / ("tabulon-office-" + ended + "-file")) << "not a folder";

    removeFoldersOfEndedRuns(temp);

    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(temp))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"tabulon-office-" + running + "-d4e5f6",
                                           "tabulon-office-x1y2z3", "other-" + ended + "-a1b2c3",
                                           "tabulon-office-" + ended + "-file"}));
    fs::remove_all(temp);
}

TEST(EndedRunFolders, TheFolderPatternNamesThisProcess) {
    EXPECT_EQ(privateFolderPattern(), "tabulon-office-" + std::to_string(getpid()) + "-XXXXXX");
}

}  // namespace
}  // namespace tabulon::automation
