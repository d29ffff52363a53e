// The private folders and office pipe sockets of runs that ended by a signal are removed by the
// next run; those of runs still going, and everything else in the temporary folder, stay.
#include "ended_run_folders.h"

#include <sys/socket.h>
#include <sys/un.h>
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
    // The id belonged to a real child, so it is one the system did hand out, unlike an invented
    // number that might belong to a running process.
    pid_t pid = fork();
    // _exit leaves out the exit handlers and buffered output that the child inherited from the
    // test process.
    if (pid == 0) _exit(0);
    int status = 0;
    // Until it is waited for, the child stays in the process table as a zombie and its id still
    // counts as existing.
    waitpid(pid, &status, 0);
    return pid;
}

TEST(EndedRunFolders, OnlyTheFoldersOfEndedRunsAreRemoved) {
    const fs::path temp = fs::temp_directory_path() / ("ended-runs-" + std::to_string(getpid()));
    fs::remove_all(temp);
    const std::string ended = std::to_string(endedProcess());
    const std::string running = std::to_string(getpid());
    // Only the first name has both the prefix and an ended id; the others carry a live id, no id,
    // or another prefix. The explicit std::string gives the braced list a single element type.
    for (const std::string& folder :
         {"tabulon-office-" + ended + "-a1b2c3", "tabulon-office-" + running + "-d4e5f6",
          std::string("tabulon-office-x1y2z3"), "other-" + ended + "-a1b2c3"})
        fs::create_directories(temp / folder / "profile" / "user");
    // A file deep inside the folder means that removing it has to be recursive.
    std::ofstream(temp / ("tabulon-office-" + ended + "-a1b2c3") / "profile" / "user" / "x") << 1;
    std::ofstream(temp / ("tabulon-office-" + ended + "-file")) << "not a folder";

    removeFoldersOfEndedRuns(temp);

    // A set, because directory_iterator gives the entries in no fixed order.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(temp))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"tabulon-office-" + running + "-d4e5f6",
                                           "tabulon-office-x1y2z3", "other-" + ended + "-a1b2c3",
                                           "tabulon-office-" + ended + "-file"}));
    fs::remove_all(temp);
}

TEST(EndedRunFolders, TheFolderPatternAndPipeNamesNameThisProcess) {
    const std::string self = "tabulon-office-" + std::to_string(getpid()) + "-";
    EXPECT_EQ(privateFolderPattern(), self + "XXXXXX");
    const std::string first = newOfficePipeName();
    EXPECT_EQ(first.rfind(self, 0), 0u) << first;
    // Two names from one process must differ, or two of its offices would share a pipe.
    EXPECT_NE(newOfficePipeName(), first);
}

// A socket at `path`, as LibreOffice leaves one for its pipe.
void makeSocket(const fs::path& path) {
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so that the zeroed address keeps a terminating null after the path.
    ASSERT_LT(path.native().size(), sizeof(address.sun_path));
    path.native().copy(address.sun_path, path.native().size());
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << path;
    // bind made the entry in the file system and close does not remove it, which leaves the
    // abandoned socket the tests need.
    close(s);
}

TEST(EndedRunFolders, PipeSocketsOfEndedRunsAndOfQuitOfficesAreRemoved) {
    const std::string user = "OSL_PIPE_" + std::to_string(geteuid()) + "_";
    const std::string ended = "tabulon-office-" + std::to_string(endedProcess()) + "-1";
    const std::string running = "tabulon-office-" + std::to_string(getpid()) + "-1000001";
    const std::string quit = "tabulon-office-" + std::to_string(getpid()) + "-1000002";
    // The sockets lie in /tmp itself, although the call below is given another folder: the pipes
    // are looked for there whatever folder is passed.
    const fs::path tmp = "/tmp";
    for (const std::string& pipe : {ended, running, quit}) {
        // bind fails on a path that already exists, so a leftover has to go first.
        fs::remove(tmp / (user + pipe));
        makeSocket(tmp / (user + pipe));
    }
    const fs::path notASocket =
        tmp / (user + "tabulon-office-" + std::to_string(endedProcess()) + "-2");
    std::ofstream(notASocket) << "not a socket";
    const fs::path temp = fs::temp_directory_path() / ("ended-pipes-" + std::to_string(getpid()));
    fs::create_directories(temp);

    removeFoldersOfEndedRuns(temp);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / (user + ended))));
    EXPECT_TRUE(fs::exists(tmp / (user + running)));
    // This pipe carries the id of the running test, so the sweep keeps it; only removeOfficePipe,
    // which is told the name, takes it away.
    EXPECT_TRUE(fs::exists(tmp / (user + quit)));
    EXPECT_TRUE(fs::exists(notASocket));

    removeOfficePipe(quit);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / (user + quit))));
    EXPECT_TRUE(fs::exists(tmp / (user + running)));

    for (const fs::path& left : {tmp / (user + running), notASocket, temp}) fs::remove_all(left);
}

}  // namespace
}  // namespace tabulon::automation
