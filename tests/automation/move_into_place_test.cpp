#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "file_contents.h"
#include "libreoffice_backend.h"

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
        fs::remove_all(root);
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
    moveIntoPlace(staged.string(), (root / "out" / "a.xlsx").string());
    EXPECT_EQ(contents(root / "out" / "a.xlsx"), "new workbook");
    EXPECT_FALSE(fs::exists(staged));
}

TEST_F(MoveIntoPlace, ATargetThatCannotBeWrittenIsASaveFailureNamingIt) {
    fs::create_directories(root / "out" / "a.xlsx" / "inside");
    std::string target = (root / "out" / "a.xlsx").string();
    try {
        moveIntoPlace(staged.string(), target);
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.failure(), Failure::Save);
        EXPECT_EQ(std::string(e.what()).rfind("cannot write " + target + ": ", 0), 0u) << e.what();
    }
    EXPECT_TRUE(fs::is_directory(root / "out" / "a.xlsx" / "inside"));
}

}  // namespace
}  // namespace tabulon::automation
