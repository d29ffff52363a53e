// Inputs are opened without blocking: a FIFO, a device or a folder under an input's name is
// refused at once; a regular file reads as usual.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "../test_names.h"
#include "regular_file.h"

namespace tabulon::files {
namespace {

namespace fs = std::filesystem;

struct OpenCase {
    const char* what;
    // Makes the thing to open in the folder and returns its path.
    std::function<fs::path(const fs::path& folder)> make;
    const char* cause;  // nullptr: opens
};

class RegularFileOpen : public ::testing::TestWithParam<OpenCase> {
  protected:
    void SetUp() override {
        // A parameterised test's name holds a slash.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        folder_ = fs::temp_directory_path() / ("regular-file-" + name);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_P(RegularFileOpen, OpensRegularFilesAndRefusesTheRestAtOnce) {
    fs::path path = GetParam().make(folder_);
    std::string cause;
    std::FILE* file = openRegularFileForReading(path, cause);
    if (!GetParam().cause) {
        ASSERT_NE(file, nullptr) << cause;
        char bytes[8] = {};
        EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file), 3u);
        EXPECT_EQ(std::string(bytes, 3), "a,b");
        std::fclose(file);
        return;
    }
    EXPECT_EQ(file, nullptr);
    if (file) std::fclose(file);
    EXPECT_EQ(cause, GetParam().cause);
}

fs::path regularFile(const fs::path& folder) {
    std::ofstream(folder / "in.csv", std::ios::binary) << "a,b";
    return folder / "in.csv";
}

fs::path aFolder(const fs::path& folder) {
    fs::create_directories(folder / "in.xlsx");
    return folder / "in.xlsx";
}

#ifndef _WIN32
// A FIFO without a writer: a plain open would wait for one for ever.
fs::path aFifo(const fs::path& folder) {
    fs::path path = folder / "in.xlsx";
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
}

fs::path aLinkToAFifo(const fs::path& folder) {
    fs::path fifo = aFifo(folder);
    fs::create_symlink(fifo, folder / "link.csv");
    return folder / "link.csv";
}

fs::path aCharacterDevice(const fs::path&) { return "/dev/null"; }
#endif

const std::string kMissingCause = std::generic_category().message(ENOENT);

INSTANTIATE_TEST_SUITE_P(
    Cases, RegularFileOpen,
    ::testing::Values(OpenCase{"a regular file", regularFile, nullptr},
                      OpenCase{"a folder", aFolder, kNotARegularFile},
                      OpenCase{"a missing file",
                               [](const fs::path& folder) { return folder / "none.csv"; },
                               kMissingCause.c_str()}
#ifndef _WIN32
                      ,
                      OpenCase{"a FIFO", aFifo, kNotARegularFile},
                      OpenCase{"a link to a FIFO", aLinkToAFifo, kNotARegularFile},
                      OpenCase{"a character device", aCharacterDevice, kNotARegularFile}
#endif
                      ),
    NamedByWhat());

}  // namespace
}  // namespace tabulon::files
