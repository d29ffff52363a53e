// The terminal's host: what the converters' notices print and log, in whatever order files end.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "terminal_host.h"
#include "xlsx_fixture.h"

namespace tabulon::cli {
namespace {

using tabulon::testdoubles::contents;

// The log's lines with every "seconds" value replaced by S.
std::vector<std::string> logLines(const std::filesystem::path& log) {
    std::vector<std::string> lines;
    std::istringstream in(contents(log));
    // The pattern takes exactly three decimals and the closing brace, so it masks the value only
    // where "seconds" ends the object: "seconds":0.012} becomes "seconds":S}. A line in another
    // form keeps its number and fails the comparison.
    const std::regex seconds("\"seconds\":[0-9]+\\.[0-9]{3}\\}");
    for (std::string line; std::getline(in, line);)
        lines.push_back(std::regex_replace(line, seconds, "\"seconds\":S}"));
    return lines;
}

// What a converter reports when a file ends. In the log, rows of std::nullopt are written as null,
// and so is an empty cause; a row count of 2 is written as 2.
FileEnd ended(FileStatus status, std::vector<std::string> outputs, std::optional<std::int64_t> rows,
              std::string cause) {
    return {status, std::move(outputs), rows, std::move(cause)};
}

// Lines are logged in the order of the fileFinished calls, not of the indexes: file 1 ends first,
// so in/b.csv heads the log. The index ties each ending to the name given to fileStarted.
TEST(TerminalHost, LogsEachFileByItsIndexWhateverOrderFilesEndIn) {
    tabulon::testdoubles::Folders folders;
    const auto path = folders.root / "run.jsonl";
    {
        // The inner block destroys the host before the log it points to, and both before the file
        // is read, so the checks don't depend on when the log reaches the disk.
        RunLog log(path.string());
        TerminalHost host({false, true, false, &log});
        ::testing::internal::CaptureStderr();
        host.fileStarted(0, 3, "in/a.csv");
        host.fileStarted(1, 3, "in/b.csv");
        host.fileFinished(1, ended(FileStatus::Skipped, {}, std::nullopt, "no sheet chosen"));
        host.fileFinished(0, ended(FileStatus::Converted, {"out/a.xlsx"}, 2, {}));
        // This file gets no fileFinished, yet it must still have its line in the log.
        host.fileStarted(2, 3, "in/c.csv");
        host.showMessage("Err Message:", "无法读取文件:in/c.csv");
        host.finish(false);
        // The second option makes the host quiet, so neither progress nor an end line is printed.
        // The message already holds in/c.csv, so no name is put before it.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Err Message: 无法读取文件:in/c.csv\n");
    }
    EXPECT_EQ(logLines(path),
              (std::vector<std::string>{
                  "{\"input\":\"in/b.csv\",\"outputs\":[],\"status\":\"skipped\",\"cause\":"
                  "\"no sheet chosen\",\"rows\":null,\"seconds\":S}",
                  "{\"input\":\"in/a.csv\",\"outputs\":[\"out/a.xlsx\"],\"status\":\"ok\","
                  "\"cause\":null,\"rows\":2,\"seconds\":S}",
                  // Never finished: failed, with the last message as its cause.
                  "{\"input\":\"in/c.csv\",\"outputs\":[],\"status\":\"failed\",\"cause\":"
                  "\"无法读取文件:in/c.csv\",\"rows\":null,\"seconds\":S}",
              }));
}

// With files converting at once, each file's seconds are those of its own conversion, not the
// time from the end of the file before it to its own end, nor its wait for its turn.
TEST(TerminalHost, LogsTheTimeOfEachFilesOwnConversion) {
    tabulon::testdoubles::Folders folders;
    const auto path = folders.root / "run.jsonl";
    {
        RunLog log(path.string());
        TerminalHost host({false, true, false, &log});
        // The log's times come from this pair of calls, which may arrive before the host has been
        // told the files' names. The two conversions overlap and end in the reverse order, so a
        // time kept for one file at a time would be wrong.
        host.conversionStarted(0);
        host.conversionStarted(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        host.conversionEnded(1);
        host.conversionEnded(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // waiting for the turn
        // Starting and finishing follow each other at once here, so a time measured between these
        // two calls would be near 0 and miss the lower bound.
        for (std::size_t index : {0u, 1u}) {
            host.fileStarted(index, 2, "in/" + std::to_string(index) + ".csv");
            host.fileFinished(index, ended(FileStatus::Converted, {}, 1, {}));
        }
        host.finish(true);
    }
    std::istringstream in(contents(path));
    const std::regex seconds(".*\"seconds\":([0-9.]+)\\}");
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, seconds)) << line;
        // Both conversions span the whole 200 ms sleep, which never returns early, so 0.2 is a
        // firm lower bound.
        EXPECT_GE(std::stod(match[1]), 0.2) << line;
        // Counting the wait for the turn would give at least 1.2. The 0.8 s between the bounds
        // leaves room for a slow machine.
        EXPECT_LT(std::stod(match[1]), 1.0) << line;
    }
    // An empty log would pass the loop without a single check; the count rules that out.
    EXPECT_EQ(lines, 2);
}

// Off a terminal each progress line ends with a line break and no carriage return. A status
// holding the file's name adds no line of its own, while the last status before finish opens the
// end line. The regex must match the whole output, so a stray line fails; only the elapsed time is
// left open.
TEST(TerminalHost, EndLineHoldsTheEndMessageAndTheCounts) {
    TerminalHost host({false, false, false, nullptr});
    ::testing::internal::CaptureStderr();
    host.fileStarted(0, 2, "in/a.xlsx");
    host.setStatus("in/a.xlsx");
    host.fileFinished(0, ended(FileStatus::Converted, {}, 1, {}));
    host.fileStarted(1, 2, "in/b.xlsx");
    host.setStatus("in/b.xlsx");
    host.fileFinished(1, ended(FileStatus::Skipped, {}, 0, {}));
    host.setStatus("成功转换1个文件，耗时0.5秒!");
    host.finish(true);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::regex_match(err, std::regex("\\[1/2\\] in/a.xlsx\n\\[2/2\\] in/b.xlsx\n"
                                                 "成功转换1个文件，耗时0.5秒! \\(converted 1, "
                                                 "skipped 1, failed 0 in [0-9.]+ s\\)\n")))
        << err;
}

// The first option is the answer that askYesNo gives without waiting for input, the third says
// that stderr is a terminal. There the progress line has no line break, so a message must first
// blank it out and return to the first column.
TEST(TerminalHost, OnATerminalTheProgressLineGivesWayToAMessage) {
    TerminalHost host({true, false, true, nullptr});
    ::testing::internal::CaptureStderr();
    host.fileStarted(0, 1, "in/宽.csv");
    const bool answer = host.askYesNo("Err Message:", "跳过？");
    host.fileFinished(0, ended(FileStatus::Skipped, {}, std::nullopt, {}));
    host.finish(false);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(answer);
    // "[1/1] in/宽.csv" takes 15 columns: the wide character takes two.
    const std::string blank = "\r" + std::string(15, ' ') + "\r";
    // Up to the first line break: the progress line, its 15 columns overwritten with spaces (6 for
    // "[1/1] ", 3 for "in/", 2 for the wide character, 4 for ".csv"), then the question with the
    // file's name before it and the answer after it.
    EXPECT_EQ(err.substr(0, err.find('\n') + 1),
              "\r[1/1] in/宽.csv" + blank + "Err Message: in/宽.csv: 跳过？ yes\n");
    EXPECT_EQ(err.find("\r", err.find('\n')), std::string::npos) << "no line left to clear";
    // With finish(false) the counts follow "stopped early:" in place of an end message.
    EXPECT_NE(err.find("stopped early: converted 0, skipped 1, failed 0"), std::string::npos);
}

// A file name holding an escape sequence reaches a terminal escaped, in the progress line and in
// messages; a message keeps its own line breaks. Where stderr is no terminal, names stay exact.
TEST(TerminalHost, OnATerminalControlsInNamesAreEscaped) {
    // Two terminal sequences, one setting the window title and one clearing the screen. Each
    // control byte must come out as \x and two capital hex digits, while the printable rest of the
    // sequence stays.
    const std::string name = "in/a\x1b]0;title\x07\x1b[2J.csv";
    const std::string escaped = "in/a\\x1B]0;title\\x07\\x1B[2J.csv";
    for (const bool terminal : {true, false}) {
        TerminalHost host({false, false, terminal, nullptr});
        ::testing::internal::CaptureStderr();
        host.fileStarted(0, 1, name);
        host.showMessage("Err Message:", "保存失败!\n工作簿：" + name);
        host.finish(false);
        const std::string err = ::testing::internal::GetCapturedStderr();
        if (terminal) {
            // The whole output is searched, so a raw escape byte fails the test wherever it was
            // printed.
            EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
            EXPECT_NE(err.find("\r[1/1] " + escaped), std::string::npos) << err;
            EXPECT_NE(err.find("保存失败!\n工作簿：" + escaped + "\n"), std::string::npos) << err;
        } else {
            EXPECT_NE(err.find("[1/1] " + name + "\n"), std::string::npos) << err;
            EXPECT_NE(err.find("工作簿：" + name + "\n"), std::string::npos) << err;
        }
    }
}

TEST(TerminalHost, TheAnswerEndsTheQuestionsLineWithTheCauseUnderIt) {
    TerminalHost host({true, false, false, nullptr});
    ::testing::internal::CaptureStderr();
    // The answer goes before the first line break of the text, not at its very end. No file has
    // started, so no name stands before the question.
    EXPECT_TRUE(host.askYesNo("Err Message:", "跳过？\n受密码保护"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Err Message: 跳过？ yes\n受密码保护\n");
}

// One call of showFailure: name ends the test's name, text and cause are passed in, and shown is
// the expected output between the title and the final line break.
struct CauseCase {
    const char* name;
    std::string text, cause, shown;
};

class TerminalFailureTest : public ::testing::TestWithParam<CauseCase> {};

TEST_P(TerminalFailureTest, TheSystemsWordsFollowTheWindowsTextOnce) {
    TerminalHost host({false, true, false, nullptr});
    ::testing::internal::CaptureStderr();
    host.showFailure("Err Message:", GetParam().text, GetParam().cause);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Err Message: " + GetParam().shown + "\n");
}

// An empty cause adds nothing, not even the separator. A new cause follows the text after " : ",
// and a cause that the text already holds isn't repeated.
const CauseCase kCauseCases[] = {
    {"NoCause", "保存失败!", "", "保存失败!"},
    {"AfterTheChineseCause", "保存失败!\n没有写入权限", "Permission denied",
     "保存失败!\n没有写入权限 : Permission denied"},
    {"AlreadyInTheText", "保存失败!\nIs a directory", "Is a directory",
     "保存失败!\nIs a directory"},
};

// GoogleTest needs these names to be unique and made of letters, digits or underscores, so a new
// case must keep to that.
INSTANTIATE_TEST_SUITE_P(Causes, TerminalFailureTest, ::testing::ValuesIn(kCauseCases),
                         [](const auto& causeCase) { return std::string(causeCase.param.name); });

// Quiet wins over the terminal option: no progress line is drawn, so the output holds no carriage
// return to clear one, and finish(false) adds no counts. The file named is the one started last,
// in/b.csv, and the first option makes the answer "no".
TEST(TerminalHost, QuietShowsOnlyTheFailuresEachNamingItsFile) {
    TerminalHost host({false, true, true, nullptr});
    ::testing::internal::CaptureStderr();
    host.fileStarted(0, 2, "in/a.csv");
    host.rowsDone(0, 8192);
    host.fileFinished(0, ended(FileStatus::Converted, {}, 8192, {}));
    host.fileStarted(1, 2, "in/b.csv");
    host.askYesNo("Err Message:", "无法正确打开该文件,是否跳过并继续？");
    host.showMessage("Err Message:", "工作簿：in/b.csv\n单元格：B7");  // names it already
    host.showFailure("Err Message:", "保存失败!", "No space left on device");
    host.finish(false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Err Message: in/b.csv: 无法正确打开该文件,是否跳过并继续？ no\n"
              "Err Message: 工作簿：in/b.csv\n单元格：B7\n"
              "Err Message: in/b.csv: 保存失败! : No space left on device\n");
}

TEST(TerminalHost, AMessageBeforeAnyFileNamesNone) {
    TerminalHost host({false, true, false, nullptr});
    ::testing::internal::CaptureStderr();
    // No fileStarted came before, so the text follows the title directly, with no name and colon
    // between them.
    host.showMessage("Err Message:", "源文件夹路径不存在,请选选择文件夹!");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Err Message: 源文件夹路径不存在,请选选择文件夹!\n");
}

}  // namespace
}  // namespace tabulon::cli
