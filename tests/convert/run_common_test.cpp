#include "run_common.h"

#include <gtest/gtest.h>

#include "../test_names.h"
#include "path_text.h"
#include "recording_host.h"

#include <filesystem>
#include <vector>

namespace tabulon {
namespace {

struct SecondsCase {
    double seconds;
    const char* shown;
};

class SecondsFormat : public ::testing::TestWithParam<SecondsCase> {};

TEST_P(SecondsFormat, RoundsToTwoPlacesInShortestForm) {
    EXPECT_EQ(formatSeconds(GetParam().seconds), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, SecondsFormat,
                         ::testing::Values(SecondsCase{3.0, "3.0"}, SecondsCase{0.5712, "0.57"},
                                           SecondsCase{12.4, "12.4"}, SecondsCase{12.399, "12.4"},
                                           SecondsCase{0.0, "0.0"}, SecondsCase{0.004, "0.0"},
                                           // 0.125 is exact in binary: the tie goes to even.
                                           SecondsCase{0.125, "0.12"}, SecondsCase{0.375, "0.38"},
                                           // 2.675 is stored as 2.67499999...: rounds down.
                                           SecondsCase{2.675, "2.67"}, SecondsCase{59.999, "60.0"},
                                           SecondsCase{1234.5678, "1234.57"}),
                         NamedByIndex());

TEST(EndMessage, JoinsCountAndSecondsWithoutSpaces) {
    EXPECT_EQ(endMessage(12, 3.0), "成功转换12个文件，耗时3.0秒!");
    EXPECT_EQ(endMessage(0, 0.571), "成功转换0个文件，耗时0.57秒!");
}

using testdoubles::RecordingHost;

TEST(CheckFolders, RefusesMissingOrDotFoldersWithTheirOwnMessage) {
    auto dir = std::filesystem::temp_directory_path();
    std::string existing = files::utf8FromPath(dir);
    struct Case {
        std::string source, save, message;
    } cases[] = {
        {".", existing, "Err Message:|源文件夹路径不存在,请选选择文件夹!"},
        {existing + "/no-such-folder-x", existing,
         "Err Message:|源文件夹路径不存在,请选选择文件夹!"},
        {"", existing, "Err Message:|源文件夹路径不存在,请选选择文件夹!"},
        {existing, ".", "Err Message:|保存文件夹路径不存在,请选选择文件夹!"},
        {existing, "点击选择转换后保存路径", "Err Message:|保存文件夹路径不存在,请选选择文件夹!"},
    };
    for (const auto& c : cases) {
        RecordingHost host;
        EXPECT_FALSE(checkFolders(c.source, c.save, host)) << c.source << " / " << c.save;
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0], c.message);
    }
    RecordingHost host;
    EXPECT_TRUE(checkFolders(existing, existing, host));
    EXPECT_TRUE(host.messages.empty());
}

}  // namespace
}  // namespace tabulon
