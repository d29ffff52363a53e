// tabulon-convert's one parser: every command follows the same rules for options, values and
// mistakes, and a wrong value stops the command before any file is touched.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../test_names.h"
#include "command_line.h"
#include "run_common.h"
#include "xlsx_fixture.h"

namespace tabulon::cli {
namespace {

namespace fs = std::filesystem;
using tabulon::testdoubles::Folders;

struct Outcome {
    int status;
    std::string out, err;
};

// Runs "tabulon-convert ARGS..." in this process; "SRC" and "SAVE" stand for the folders.
Outcome run(std::vector<std::string> args, const Folders& folders) {
    for (std::string& arg : args) {
        if (arg == "SRC") arg = utf8Text(folders.source);
        if (arg == "SAVE") arg = utf8Text(folders.save / "new");
    }
    args.insert(args.begin(), "tabulon-convert");
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = runCommandLine(static_cast<int>(argv.size()), argv.data());
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    return {status, out, err};
}

void writeInputs(const Folders& folders) {
    std::ofstream(folders.source / "a.csv") << "x,y\n";
    testdoubles::FixtureWorkbook book;
    book.sheets.push_back({"S", testdoubles::row(1, testdoubles::num("A1", "1")), {}, false});
    testdoubles::writeWorkbook(folders.source / "b.xlsx", book);
}

struct WrongCase {
    const char* what;
    std::vector<std::string> args;
    const char* named;  // a text the one-line message must hold
};

class WrongArguments : public testing::TestWithParam<WrongCase> {};

TEST_P(WrongArguments, ExitTwoWithOneLineAndTouchNothing) {
    Folders folders;
    writeInputs(folders);
    const Outcome outcome = run(GetParam().args, folders);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find(GetParam().named), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("--help')"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    EXPECT_FALSE(fs::exists(folders.save / "new")) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(
    EveryCommand, WrongArguments,
    testing::Values(
        WrongCase{"no command", {}, "tabulon-convert:"},
        WrongCase{"unknown command", {"frob", "SRC", "SAVE"}, "unknown command 'frob'"},
        WrongCase{"unknown option", {"xlsx2csv", "SRC", "SAVE", "--colour", "red"}, "--colour"},
        WrongCase{"unknown flag of xls2xlsx", {"xls2xlsx", "SRC", "SAVE", "--fast"}, "--fast"},
        WrongCase{"missing SAVE", {"csv2xlsx", "SRC"}, "SAVE"},
        WrongCase{"missing value", {"xlsx2csv", "SRC", "SAVE", "--cells"}, "--cells"},
        WrongCase{"sheet number not a number",
                  {"xlsx2csv", "SRC", "SAVE", "--sheet-number", "abc"},
                  "--sheet-number"},
        WrongCase{
            "sheet number zero", {"xlsx2csv", "SRC", "SAVE", "--sheet-number=0"}, "--sheet-number"},
        WrongCase{"sheet number and name",
                  {"xlsx2csv", "SRC", "SAVE", "--sheet-number", "1", "--sheet-name", "x"},
                  "--sheet-name"},
        WrongCase{"sheet name with an illegal character",
                  {"xlsx2csv", "SRC", "SAVE", "--sheet-name", "a?b"},
                  "指定工作表名称包含非法字符"},
        WrongCase{"unknown output encoding",
                  {"xlsx2csv", "SRC", "SAVE", "--encoding", "klingon"},
                  "klingon"},
        WrongCase{
            "unknown input encoding", {"csv2xlsx", "SRC", "SAVE", "--encoding=klingon"}, "klingon"},
        WrongCase{
            "cell text naming no cell", {"xlsx2csv", "SRC", "SAVE", "--cells", "ZZZZ1"}, "ZZZZ1"},
        WrongCase{"cell range of unknown form",
                  {"xlsx2csv", "SRC", "SAVE", "--cells", "B2,A:3"},
                  "单元格区域填写不正确!"},
        WrongCase{"empty delimiter", {"csv2xlsx", "SRC", "SAVE", "--delimiter="}, "--delimiter"},
        WrongCase{"fixed sheet name too long",
                  {"csv2xlsx", "SRC", "SAVE", "--sheet-name", std::string(32, 'n')},
                  "指定工作表名称不能超过31个字符!"},
        WrongCase{"fixed sheet name with an apostrophe",
                  {"csv2xlsx", "SRC", "SAVE", "--sheet-name", "'quoted'"},
                  "指定工作表名称不能以单引号开头或结尾!"},
        WrongCase{"fixed sheet name with a control character",
                  {"csv2xlsx", "SRC", "SAVE", "--sheet-name", "a\x01b"},
                  "指定工作表名称不能包含控制字符或U+FFFE、U+FFFF!"},
        WrongCase{"fixed sheet name with U+FFFE",
                  {"csv2xlsx", "SRC", "SAVE", "--sheet-name", "a\xEF\xBF\xBE"},
                  "指定工作表名称不能包含控制字符或U+FFFE、U+FFFF!"},
        WrongCase{"fixed sheet name in GBK",
                  {"csv2xlsx", "SRC", "SAVE", "--sheet-name", "\xBB\xE3\xD7\xDC"},
                  "指定工作表名称不是有效的UTF-8文本!"},
        WrongCase{"jobs zero", {"xlsx2csv", "SRC", "SAVE", "--jobs", "0"}, "同时转换的文件数"},
        WrongCase{"jobs not a number", {"csv2xlsx", "SRC", "SAVE", "--jobs=4x"}, "'4x'"},
        WrongCase{"jobs negative", {"csv2xlsx", "SRC", "SAVE", "--jobs=-2"}, "'-2'"},
        WrongCase{"jobs too many", {"xls2xlsx", "SRC", "SAVE", "--jobs", "257"}, "1到256"}),
    NamedByWhat());

TEST(CommandLine, VersionAndHelpExitZeroOnStdout) {
    Folders folders;
    for (const char* flag : {"--version", "-V"}) {
        const Outcome outcome = run({flag}, folders);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, "tabulon-convert 2.1 (Morvane 2.1)\n") << flag;
    }
    const std::vector<std::pair<const char*, std::vector<const char*>>> options = {
        {"xlsx2csv",
         {"--sheet-number", "--sheet-name", "--cells", "--encoding", "--no-sheet-title"}},
        {"csv2xlsx", {"--encoding", "--delimiter", "--sheet-name", "default: detected"}},
        {"xls2xlsx", {"--skip-unreadable"}},
    };
    for (const auto& [command, names] : options)
        for (const char* help : {"--help", "-h"}) {
            const Outcome outcome = run({command, help}, folders);
            EXPECT_EQ(outcome.status, 0) << command;
            for (const char* name : names)
                EXPECT_NE(outcome.out.find(name), std::string::npos) << command << " " << name;
            EXPECT_NE(outcome.out.find("Exit status"), std::string::npos) << command;
        }
}

TEST(CommandLine, SaveIsCreatedOnlyWhenSourceExists) {
    Folders folders;
    writeInputs(folders);
    const Outcome made = run({"csv2xlsx", "--delimiter", "comma", "SRC", "SAVE"}, folders);
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(fs::exists(folders.save / "new" / "a.xlsx")) << made.err;

    fs::remove_all(folders.save / "new");
    const Outcome noSource = run({"xlsx2csv", utf8Text(folders.root / "none"), "SAVE"}, folders);
    EXPECT_EQ(noSource.status, 1);
    EXPECT_NE(noSource.err.find(kSourceFolderMissing), std::string::npos) << noSource.err;
    EXPECT_FALSE(fs::exists(folders.save / "new"));
}

TEST(CommandLine, AFolderWrittenFromTheRootIsAFolderNotAnOption) {
    // "/no-such-folder": on Windows a folder at the root of the current drive, never an option
    // written Windows' way; it is missing, so the run itself refuses it.
    Folders folders;
    const Outcome outcome = run({"csv2xlsx", "/no-such-folder", "SAVE"}, folders);
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_NE(outcome.err.find(kSourceFolderMissing), std::string::npos) << outcome.err;
}

TEST(CommandLine, DoubleDashEndsTheOptions) {
    Folders folders;
    fs::create_directories(folders.root / "--cells");
    std::ofstream(folders.root / "--cells" / "a.csv") << "x\n";
    fs::current_path(folders.root);
    const Outcome outcome = run({"csv2xlsx", "--", "--cells", "SAVE"}, folders);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(fs::exists(folders.save / "new" / "a.xlsx")) << outcome.err;
}

}  // namespace
}  // namespace tabulon::cli
