// tabulon-convert xls2xlsx interrupted while several offices convert: no office of the run is
// left running, no temporary is left in the save folder, and the next run removes the run's
// private folders.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "child_conversion.h"
#include "file_contents.h"
#include "tiny_workbook.h"
#include "xlsx_fixture.h"

namespace tabulon::testdoubles {
namespace {

namespace fs = std::filesystem;

// Processes started for the run of `pid`: its offices' helpers and the offices themselves name
// the pipe "tabulon-office-<pid>-<n>" on their command lines.
int officesOf(pid_t pid) {
    const std::string mark = "tabulon-office-" + std::to_string(pid) + "-";
    int found = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec))
        if (contents(entry.path() / "cmdline").find(mark) != std::string::npos) ++found;
    return found;
}

// The private folders (office profiles, staged workbooks) of the run of `pid`.
int privateFoldersOf(pid_t pid) {
    const std::string prefix = "tabulon-office-" + std::to_string(pid) + "-";
    int found = 0;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) ++found;
    return found;
}

TEST(InterruptedXlsConversion, LeavesNoOfficeRunningAndNoTemporary) {
    if (access(TABULON_OFFICE_PROGRAM_DIR "/soffice.bin", X_OK) != 0)
        GTEST_SKIP() << "LibreOffice is not installed";
    Folders folders;
    for (int i = 0; i < 60; ++i)
        std::ofstream(folders.source / ("book" + std::to_string(i) + ".xls"), std::ios::binary)
            << excel21Worksheet("book", i);
    ChildConversion child("xls2xlsx", folders.source, folders.save, {"--jobs", "3"});
    // Waits for the first workbook put in place: by then every office has started.
    auto oneSaved = [&] {
        for (const std::string& name : filesUnder(folders.save))
            if (!isTemporaryName(name)) return true;
        return false;
    };
    while (child.running() && !oneSaved())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(child.running()) << "the conversion ended before it could be interrupted";
    const pid_t pid = child.pid();
    EXPECT_GE(officesOf(pid), 3);  // the helpers of three offices at least
    child.signal(SIGINT);
    const int status = child.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    // Killed processes leave the process table a moment later on a busy machine.
    for (int wait = 0; wait < 100 && officesOf(pid) != 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(officesOf(pid), 0);
    for (const std::string& name : filesUnder(folders.save))
        EXPECT_FALSE(isTemporaryName(name)) << name;
    // What of its private folders the interrupted run could not remove, the next run removes.
    fs::create_directories(folders.root / "empty");
    ChildConversion next("xls2xlsx", folders.root / "empty", folders.save);
    EXPECT_EQ(next.wait(), 0);
    EXPECT_EQ(privateFoldersOf(pid), 0);
}

}  // namespace
}  // namespace tabulon::testdoubles
