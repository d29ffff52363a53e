/*
 * Runs moveIntoPlace on real files and folders and judges it by what is left on disk. The fixture
 * stages a small file in one folder and offers another as the destination; a test prepares what
 * already stands at the target, makes the move, then looks at the result. Failures are caught as
 * AutomationError and checked for their kind. A derived fixture adds a parameter, so that one body
 * runs on a read-only and on a full volume.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "file_contents.h"
#include "move_into_place.h"
#include "scratch_mount.h"

namespace tabulon::automation {
namespace {

namespace fs = std::filesystem;
using testdoubles::contents;

class MoveIntoPlace : public ::testing::Test {
  public:
    void SetUp() override {
        // One folder per process and test: ctest runs the tests of this file side by side.
        root = fs::temp_directory_path() /
               ("move-into-place-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run whose process number comes round again may have left this folder behind.
        fs::remove_all(root);
        // A parameterized test's name holds a slash, as in TellTheKindAndLeaveNothing/read_only,
        // so root can be two levels deep and needs create_directories.
        fs::create_directories(root / "staging");
        fs::create_directories(root / "out");
        staged = root / "staging" / "workbook.xlsx";
        std::ofstream(staged, std::ios::binary) << "new workbook";
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
    fs::path staged;
};

TEST_F(MoveIntoPlace, ReplacesAnExistingTarget) {
    std::ofstream(root / "out" / "a.xlsx") << "old";
    moveIntoPlace(staged, root / "out" / "a.xlsx");
    EXPECT_EQ(contents(root / "out" / "a.xlsx"), "new workbook");
    EXPECT_FALSE(fs::exists(staged));
}

TEST_F(MoveIntoPlace, ATargetThatCannotBeWrittenIsASaveFailureNamingIt) {
    // A file cannot be renamed over a folder, so the move fails here whatever the user's
    // permissions.
    fs::create_directories(root / "out" / "a.xlsx" / "inside");
    std::string target = (root / "out" / "a.xlsx").string();
    try {
        moveIntoPlace(staged, target);
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.failure(), Failure::Save);
        // A backward search from position 0 can match only at the start, so this checks a prefix
        // and leaves open what follows the colon.
        EXPECT_EQ(std::string(e.what()).rfind("cannot write " + target + ": ", 0), 0u) << e.what();
    }
    EXPECT_TRUE(fs::is_directory(root / "out" / "a.xlsx" / "inside"));
}

TEST_F(MoveIntoPlace, ASymbolicLinkAtTheTargetIsReplacedNeverItsTarget) {
    std::ofstream(root / "victim.xlsx") << "precious";
    fs::create_symlink(root / "victim.xlsx", root / "out" / "a.xlsx");
    moveIntoPlace(staged, root / "out" / "a.xlsx");
    EXPECT_EQ(contents(root / "victim.xlsx"), "precious");
    EXPECT_FALSE(fs::is_symlink(root / "out" / "a.xlsx"));
    EXPECT_EQ(contents(root / "out" / "a.xlsx"), "new workbook");
}

// `what` becomes the end of the test's name, where gtest takes only letters, digits and
// underscores.
struct MoveCause {
    const char* what;
    testdoubles::ScratchMount::Kind kind;
    output::WriteFault fault;
};

class MoveIntoPlaceCauses : public MoveIntoPlace,
                            public ::testing::WithParamInterface<MoveCause> {};

// The save folder on a volume of its own (the workbook is copied beside the target under a
// temporary name, then renamed): a read-only or full volume fails with its kind, and nothing
// is left there.
TEST_P(MoveIntoPlaceCauses, TellTheKindAndLeaveNothing) {
    const MoveCause& c = GetParam();
    // Being local, this is destroyed before TearDown removes root, under which it was set up.
    testdoubles::ScratchMount folder(root / "mounted", c.kind, 4096);
    if (!folder.available()) GTEST_SKIP() << "a full disk needs root to mount a small tmpfs";
    // Opening truncates the staged file, so 65,536 bytes take the place of SetUp's twelve.
    std::ofstream(staged, std::ios::binary) << std::string(64 * 1024, 'w');
    try {
        moveIntoPlace(staged, folder.path() / "a.xlsx");
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.failure(), Failure::Save);
        EXPECT_EQ(e.writeFault(), c.fault) << e.what();
    }
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

INSTANTIATE_TEST_SUITE_P(Table, MoveIntoPlaceCauses,
                         ::testing::Values(MoveCause{"read_only",
                                                     testdoubles::ScratchMount::Kind::ReadOnly,
                                                     output::WriteFault::NoPermission},
                                           MoveCause{"full", testdoubles::ScratchMount::Kind::Full,
                                                     output::WriteFault::DiskFull}),
                         [](const auto& param) { return std::string(param.param.what); });

}  // namespace
}  // namespace tabulon::automation
