#pragma once
// What the tests on the real LibreOffice share: whether it is there, and a folder of the test's
// own in the temporary folder.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tabulon::testdoubles {

// Whether this build has an office helper and the office it drives is installed.
inline bool officeInstalled() {
    return !std::string(TABULON_OFFICE_HELPER).empty() &&
           access(TABULON_OFFICE_PROGRAM_DIR "/soffice.bin", X_OK) == 0;
}

// An empty folder for the running test, "<kind>-<pid>-<test name>", made afresh.
inline std::filesystem::path freshTestFolder(const std::string& kind) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        (kind + "-" + std::to_string(getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace tabulon::testdoubles
