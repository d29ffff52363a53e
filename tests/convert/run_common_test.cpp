/*
 * Checks the helpers that runs share: the writing of seconds and of the end message, the refusal
 * of unusable folders, and the way a failure thrown inside a run reaches the host. The text
 * helpers are compared as plain strings, while the run itself is a small callback handed to
 * runUntilFailure with a RecordingHost, whose message list then tells what the user would have
 * seen.
 */
#include "run_common.h"

#include <gtest/gtest.h>

#include "../test_names.h"
#include "messages.h"
#include "path_text.h"
#include "recording_host.h"
#include "run_failure.h"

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
        {".", existing, "源文件夹路径不存在,请选选择文件夹!"},
        {existing + "/no-such-folder-x", existing, "源文件夹路径不存在,请选选择文件夹!"},
        {"", existing, "源文件夹路径不存在,请选选择文件夹!"},
        {existing, ".", "保存文件夹路径不存在,请选选择文件夹!"},
        {existing, "点击选择转换后保存路径", "保存文件夹路径不存在,请选选择文件夹!"},
    };
    // Each case spoils one folder and leaves the other existing, so the message tells which of the
    // two was refused.
    for (const auto& c : cases) {
        try {
            checkFolders(c.source, c.save);
            ADD_FAILURE() << "accepted " << c.source << " / " << c.save;
        } catch (const RunFailure& failure) {
            EXPECT_EQ(failure.text(), c.message);
            EXPECT_EQ(failure.cause(), "");
        }
    }
    EXPECT_NO_THROW(checkFolders(existing, existing));
}

// A run that a failure ends shows it once, in an "Err Message:" box with the cause where the
// host shows one, and counts what it converted before; a run that the user ends shows nothing.
TEST(RunUntilFailure, ShowsTheFailureOnceAndKeepsTheCount) {
    RecordingHost host;
    // The count is written through the reference before the throw, so it outlives the callback; a
    // local count would be lost.
    RunOutcome outcome = runUntilFailure(host, [](RunOutcome& run) -> bool {
        run.converted = 2;
        throw RunFailure("保存失败!", "No space left on device");
    });
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.converted, 2);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Err Message:|保存失败!"});

    RecordingHost quiet;
    outcome = runUntilFailure(quiet, [](RunOutcome&) { return false; });
    EXPECT_FALSE(outcome.complete);
    EXPECT_TRUE(quiet.messages.empty());
    // This run must start from a fresh count: ++ gives 1, and the callback returns true, only if
    // converted began at 0.
    outcome = runUntilFailure(quiet, [](RunOutcome& run) { return ++run.converted == 1; });
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(outcome.converted, 1);
    EXPECT_TRUE(quiet.messages.empty());
}

}  // namespace
}  // namespace tabulon
