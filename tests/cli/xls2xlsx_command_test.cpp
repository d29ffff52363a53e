// tabulon-convert xls2xlsx with the installed LibreOffice: the exit status tells a script whether
// the whole folder was converted.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../test_names.h"
#include "tiny_workbook.h"

namespace {

namespace fs = std::filesystem;

// The options are pasted into a shell command as they stand, so blanks in them separate arguments.
struct CommandCase {
    const char* what;
    std::string options;
    int status;
    bool saved;  // good.xlsx written
};

class Xls2xlsxCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(Xls2xlsxCommand, ExitsZeroOnlyForACompleteRun) {
    if (access(TABULON_OFFICE_PROGRAM_DIR "/soffice.bin", X_OK) != 0)
        GTEST_SKIP() << "LibreOffice is not installed";
    // The process id and the case name keep test processes running side by side out of each
    // other's folders. Removing the folder first clears what an earlier process with the same id
    // may have left.
    fs::path root = fs::temp_directory_path() /
                    ("xls2xlsx-command-" + std::to_string(getpid()) + "-" + GetParam().what);
    fs::remove_all(root);
    fs::create_directories(root / "src");
    fs::create_directories(root / "save");
    // Listed in this order: the unreadable file comes first.
    std::ofstream(root / "src" / "bad.xls") << "not a workbook";
    std::ofstream(root / "src" / "good.xls", std::ios::binary)
        << tabulon::testdoubles::excel21Worksheet("good", 1);
    // The folders are quoted because the case names in them contain blanks; the options stay
    // outside the quotes so that the shell splits them.
    std::string command = std::string("'") + TABULON_CONVERT + "' xls2xlsx '" +
                          (root / "src").string() + "' '" + (root / "save").string() + "' " +
                          GetParam().options + " 2> /dev/null";
    int status = std::system(command.c_str());
    // WEXITSTATUS has a meaning only after a normal exit, so a command ended by a signal has to
    // stop the test here.
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), GetParam().status) << command;
    EXPECT_EQ(fs::exists(root / "save" / "good.xlsx"), GetParam().saved);
    fs::remove_all(root);
}

// Status 1 means the run stopped early, 2 that the command line was refused before any conversion.
// A skipped unreadable file still counts as a complete run. The missing timeout value needs its
// option in last place, or the next word would be taken as the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, Xls2xlsxCommand,
    testing::Values(CommandCase{"unreadable file stops the run", "", 1, false},
                    CommandCase{"skip unreadable", "--skip-unreadable", 0, true},
                    CommandCase{"unknown option", "--fast", 2, false},
                    CommandCase{"office timeout", "--office-timeout 30 --skip-unreadable", 0, true},
                    CommandCase{"office timeout not a number", "--office-timeout soon", 2, false},
                    CommandCase{"office timeout zero", "--office-timeout 0", 2, false},
                    CommandCase{"office timeout missing", "--skip-unreadable --office-timeout", 2,
                                false}),
    NamedByWhat());

}  // namespace
