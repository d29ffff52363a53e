// Closing the window during a run ends the program at once; the output in work goes with it.
#include "end_during_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "output_file.h"

namespace {

namespace fs = std::filesystem;

TEST(EndDuringRun, RemovesTheOutputInWorkAndEndsWithStatusZero) {
    const fs::path folder = fs::temp_directory_path() /
                            ("tabulon-end-during-run-" + std::to_string(std::random_device{}()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    EXPECT_EXIT(
        {
            // Nothing is destroyed on the way out: only the end itself can remove the file.
            tabulon::output::OutputFile inWork(folder / "book_Sheet1.csv");
            inWork.write("half a sheet");
            endDuringRun();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fs::is_empty(folder));
    fs::remove_all(folder);
}

}  // namespace
