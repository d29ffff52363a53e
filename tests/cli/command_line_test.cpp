// tabulon-convert's one parser: every command follows the same rules for options, values and
// mistakes, and a wrong value stops the command before any file is touched.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../test_names.h"
#include "in_process_run.h"
#include "messages.h"
#include "path_text.h"
#include "progress_line.h"
#include "run_common.h"
#include "xlsx_fixture.h"

namespace tabulon::cli {
namespace {

namespace fs = std::filesystem;
using tabulon::testdoubles::Folders;

using Outcome = CommandOutcome;

// Runs "tabulon-convert ARGS..." in this process; "SRC" and "SAVE" at the start of an
// argument stand for the folders.
Outcome run(std::vector<std::string> args, const Folders& folders) {
    // The words are replaced only at the very start of an argument: "SRC/a.csv" becomes the source
    // folder plus "/a.csv", but "--log=SRC/a.csv" would stay as it is, so a folder must be given
    // as an argument of its own. SAVE stands for "new" below the save folder, which does not exist
    // at first; that lets the tests see whether a run created it.
    for (std::string& arg : args) {
        for (const auto& [word, folder] : {std::pair{std::string("SRC"), folders.source},
                                           std::pair{std::string("SAVE"), folders.save / "new"}})
            if (arg.starts_with(word)) arg = files::utf8FromPath(folder) + arg.substr(word.size());
    }
    return runInProcess(std::move(args));
}

// One input for each kind of conversion: a.csv becomes a.xlsx, and b.xlsx with its one sheet "S"
// becomes b_S.csv. The tests below look for these output names, so a rename here must be followed
// there.
void writeInputs(const Folders& folders) {
    std::ofstream(folders.source / "a.csv") << "x,y\n";
    testdoubles::FixtureWorkbook book;
    book.sheets.push_back({"S", testdoubles::row(1, testdoubles::num("A1", "1")), {}, false});
    testdoubles::writeWorkbook(folders.source / "b.xlsx", book);
}

// One wrong command line. `args` goes through run(), so SRC and SAVE may be used in it, and
// `named` may come from the Chinese or the English part of the message.
struct WrongCase {
    const char* what;
    std::vector<std::string> args;
    const char* named;  // a text the one-line message must hold
};

// The body checks what all refusals share: the status, the form of the message and the untouched
// SAVE. Only `named` differs in what is expected, so a new kind of mistake needs just a new
// WrongCase.
class WrongArguments : public testing::TestWithParam<WrongCase> {};

// Status 2 means that the command line itself is wrong; a run that starts and then fails, as with
// a missing source folder, ends with 1 in the tests below.
TEST_P(WrongArguments, ExitTwoWithOneLineAndTouchNothing) {
    Folders folders;
    writeInputs(folders);
    const Outcome outcome = run(GetParam().args, folders);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find(GetParam().named), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("--help')"), std::string::npos) << outcome.err;
    // The first line break must be the last character, so the message is exactly one line.
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    // SAVE must not appear even where the mistake is found late, as with a log path that has to be
    // compared with SOURCE and SAVE.
    EXPECT_FALSE(fs::exists(folders.save / "new")) << outcome.err;
    // One form: "tabulon-convert[ COMMAND]: 中文标题: English detail (try '... --help')".
    const std::size_t headline = outcome.err.find(": ") + 2;
    // An ASSERT, because the next check reads the character at this position.
    ASSERT_LT(headline, outcome.err.size()) << outcome.err;
    // In UTF-8 a byte of 0x80 or more belongs to a character outside ASCII, so this shows that the
    // title is not English. The cast is needed because plain char may be signed and would then
    // never reach 0x80.
    EXPECT_GE(static_cast<unsigned char>(outcome.err[headline]), 0x80) << outcome.err;
    // The text before the first ": ", for example "tabulon-convert csv2xlsx", or "tabulon-convert"
    // alone when no command was recognised. The closing hint must repeat it exactly, so that it
    // names the help of the same command.
    const std::string where = outcome.err.substr(0, headline - 2);
    EXPECT_TRUE(outcome.err.ends_with(" (try '" + where + " --help')\n")) << outcome.err;
    // The search starts at the title, past the colon after the command, and so finds the one that
    // separates the Chinese title from the English detail.
    const std::size_t detail = outcome.err.find(": ", headline);
    ASSERT_NE(detail, std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find_first_of("abcdefghijklmnopqrstuvwxyz", detail), std::string::npos)
        << outcome.err;
}

// Several cases sit right at a limit: a sheet name of 32 letters is one over the 31 allowed,
// --jobs 0 and 257 are the neighbours of 1 to 256, and --office-timeout 0 is just below its range.
// Values are given both as "--option value" and as "--option=value", so both spellings reach the
// checks. "SAVE/b.CSV" shows that the ending of SAVE is compared without regard to letter case.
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
        WrongCase{"jobs too many", {"xls2xlsx", "SRC", "SAVE", "--jobs", "257"}, "1到256"},
        WrongCase{"log is an input",
                  {"csv2xlsx", "SRC", "SAVE", "--log", "SRC/a.csv"},
                  "日志文件位置不当: --log '"},
        WrongCase{"log is the one input file",
                  {"xlsx2csv", "SRC/b.xlsx", "SAVE", "--log", "SRC/b.xlsx"},
                  "is SOURCE itself"},
        WrongCase{"log inside source",
                  {"xlsx2csv", "SRC", "SAVE", "--log", "SRC/deeper/run.jsonl"},
                  "inside SOURCE"},
        WrongCase{"log named as an output",
                  {"csv2xlsx", "SRC", "SAVE", "--log", "SAVE/a.xlsx"},
                  "an output of the run"},
        WrongCase{"log is save", {"xls2xlsx", "SRC", "SAVE", "--log", "SAVE"}, "is SAVE itself"},
        WrongCase{"save named as a workbook",
                  {"csv2xlsx", "SRC/a.csv", "SAVE/out.xlsx"},
                  "保存路径应为文件夹"},
        WrongCase{"save named as a csv file", {"xlsx2csv", "SRC", "SAVE/b.CSV"}, "ends in .csv"},
        WrongCase{"save named as a re-saved workbook",
                  {"xls2xlsx", "SRC", "SAVE/x.xlsx"},
                  "name a folder"},
        WrongCase{"source is standard input", {"csv2xlsx", "-", "SAVE"}, "不支持标准输入输出"},
        WrongCase{"a value given to -q", {"csv2xlsx", "SRC", "SAVE", "-q=1"}, "-q takes no value"},
        WrongCase{"an abbreviated option",
                  {"csv2xlsx", "SRC", "SAVE", "--enc", "gbk"},
                  "unknown option --enc, did you mean --encoding?"},
        WrongCase{"a mistyped option",
                  {"xlsx2csv", "SRC", "SAVE", "--sheet-nmae", "x"},
                  "did you mean --sheet-name?"},
        WrongCase{"timeout out of range",
                  {"xls2xlsx", "SRC", "SAVE", "--office-timeout", "0"},
                  "--office-timeout: not a whole number of seconds from 1 to 86400: '0'"},
        WrongCase{"help for an unknown command", {"help", "frob"}, "unknown command 'frob'"},
        WrongCase{"save is standard output", {"xlsx2csv", "SRC", "-"}, "SAVE '-'"}),
    NamedByWhat());

TEST(CommandLine, VersionAndHelpExitZeroOnStdout) {
    Folders folders;
    for (const char* flag : {"--version", "-V"}) {
        const Outcome outcome = run({flag}, folders);
        EXPECT_EQ(outcome.status, 0);
        // The whole output is compared, so a new version number has to be changed here and in
        // HelpCommandAndVersionOfEveryCommand.
        EXPECT_EQ(outcome.out, "tabulon-convert 2.1 (Morvane 2.1)\n") << flag;
    }
    // Texts that the help of each command must hold. They are mostly option names, but any phrase
    // works, as "default: detected" does.
    const std::vector<std::pair<const char*, std::vector<const char*>>> options = {
        {"xlsx2csv",
         {"--sheet-number", "--sheet-name", "--cells", "--encoding", "--no-sheet-title"}},
        {"csv2xlsx", {"--encoding", "--delimiter", "--sheet-name", "default: detected"}},
        {"xls2xlsx", {"--skip-unreadable"}},
    };
    for (const auto& [command, names] : options)
        for (const char* help : {"--help", "-h"}) {
            // Help is asked for without SOURCE and SAVE, so it must win over the complaint about
            // missing arguments.
            const Outcome outcome = run({command, help}, folders);
            EXPECT_EQ(outcome.status, 0) << command;
            for (const char* name : names)
                EXPECT_NE(outcome.out.find(name), std::string::npos) << command << " " << name;
            EXPECT_NE(outcome.out.find("Exit status"), std::string::npos) << command;
        }
}

// Every option of every command has its English help and a Chinese line, without the parser's
// own notation, and every help says what "--" does.
TEST(CommandLine, HelpIsInBothLanguagesWithoutParserNotation) {
    Folders folders;
    for (const char* command : {"xlsx2csv", "csv2xlsx", "xls2xlsx"}) {
        const Outcome outcome = run({command, "--help"}, folders);
        // Stops here on failure, since the checks below would only repeat it for an empty or
        // partial help.
        ASSERT_EQ(outcome.status, 0) << command;
        for (const char* artefact : {"REQUIRED", ":INT", "SOURCE SOURCE", "FOLDER", "[1 - "})
            EXPECT_EQ(outcome.out.find(artefact), std::string::npos) << command << artefact;
        EXPECT_NE(outcome.out.find("--  ends the options"), std::string::npos) << command;
        // Each entry ("  -q,--quiet ...", "  SOURCE ...") up to the next holds a Chinese line.
        std::istringstream lines(outcome.out);
        // The help is regrouped by indentation. Two spaces and then text open an entry, and a line
        // indented by five or more spaces is added to the entry before it. An empty line adds an
        // empty entry, so that indented text after it is not counted as part of the last option
        // and cannot supply that option's Chinese line.
        std::vector<std::string> entries;
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("  ") && line[2] != ' ')
                entries.push_back(line);
            else if (!entries.empty() && line.starts_with("     "))
                entries.back() += line;
            else if (!entries.empty() && line.empty())
                entries.push_back({});
        }
        // Any byte outside ASCII counts as Chinese here, so a typographic dash or quote in the
        // English text would satisfy the check too.
        const auto chinese = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
        for (const std::string& entry : entries) {
            // The empty entries are only separators between sections.
            if (entry.empty()) continue;
            EXPECT_TRUE(std::any_of(entry.begin(), entry.end(), chinese)) << command << entry;
        }
    }
}

// Every line of every help, Chinese ones included (two columns a character), fits in the 94
// columns that the English lines are wrapped to.
TEST(CommandLine, HelpLinesFitTheWidthOfTheEnglishOnes) {
    Folders folders;
    // "--help" stands for the help of the program as a whole; the other words are commands and get
    // "--help" added below.
    for (const char* command : {"--help", "xlsx2csv", "csv2xlsx", "xls2xlsx"}) {
        std::vector<std::string> arguments{command};
        if (arguments[0] != "--help") arguments.push_back("--help");
        std::istringstream lines(run(arguments, folders).out);
        // Columns are measured instead of bytes, because a common Chinese character takes three
        // bytes in UTF-8 but two columns on the terminal.
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(terminalColumns(line), 94u) << command << ": " << line;
    }
}

// "help COMMAND" must print the same bytes as "COMMAND --help", and "help" alone the same as
// "--help". Comparing the two outputs keeps this test valid when the help text changes.
TEST(CommandLine, HelpCommandAndVersionOfEveryCommand) {
    Folders folders;
    const Outcome version = run({"xlsx2csv", "--version"}, folders);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tabulon-convert 2.1 (Morvane 2.1)\n");
    const Outcome help = run({"help", "csv2xlsx"}, folders);
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out, run({"csv2xlsx", "--help"}, folders).out);
    const Outcome whole = run({"help"}, folders);
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.out, run({"--help"}, folders).out);
    EXPECT_NE(whole.out.find("tabulon-convert help [COMMAND]"), std::string::npos);
}

TEST(CommandLine, AHugeWrongValueIsQuotedOnceAndShort) {
    Folders folders;
    writeInputs(folders);
    // 100000 letters and the "1" make the 100001 bytes that the message must state in place of the
    // full value.
    const Outcome outcome =
        run({"xlsx2csv", "SRC", "SAVE", "--cells", std::string(100000, 'Z') + "1"}, folders);
    EXPECT_EQ(outcome.status, 2);
    // The limit covers the entire message, title and hint included, so the value can only appear
    // cut short. The failure text is cut as well, to keep a broken run from flooding the test log.
    EXPECT_LT(outcome.err.size(), 400u) << outcome.err.substr(0, 400);
    EXPECT_NE(outcome.err.find("(100001 bytes)"), std::string::npos) << outcome.err;
}

TEST(CommandLine, SaveIsCreatedOnlyWhenSourceExists) {
    Folders folders;
    writeInputs(folders);
    // The option stands before the folders here, so this also shows that options need not come
    // last.
    const Outcome made = run({"csv2xlsx", "--delimiter", "comma", "SRC", "SAVE"}, folders);
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(fs::exists(folders.save / "new" / "a.xlsx")) << made.err;

    // The second half needs SAVE to be absent again, or its last check would see the folder made
    // by the first run.
    fs::remove_all(folders.save / "new");
    const Outcome noSource =
        run({"xlsx2csv", files::utf8FromPath(folders.root / "none"), "SAVE"}, folders);
    // The command line is well formed, so the status is 1 and not 2: the missing folder is found
    // by the run and not by the parser.
    EXPECT_EQ(noSource.status, 1);
    EXPECT_NE(noSource.err.find(kSourceFolderMissing), std::string::npos) << noSource.err;
    EXPECT_FALSE(fs::exists(folders.save / "new"));
}

TEST(CommandLine, ARefusedLogLeavesTheInputAsItWas) {
    Folders folders;
    writeInputs(folders);
    const std::string before = testdoubles::contents(folders.source / "a.csv");
    // The log path is one of the inputs. Opening it for writing before the check would already
    // change the file, which the comparison with `before` would show even if the status were
    // right.
    const Outcome outcome = run({"csv2xlsx", "SRC", "SAVE", "--log", "SRC/a.csv"}, folders);
    EXPECT_EQ(outcome.status, 2) << outcome.err;
    EXPECT_EQ(testdoubles::contents(folders.source / "a.csv"), before);
}

// Windows' file systems ignore letter case, and so does the log's check there.
TEST(CommandLine, OnWindowsALogInsideSourceIsFoundInAnyLetterCase) {
#ifndef _WIN32
    // GTEST_SKIP returns from the test, so the rest is compiled on every platform but runs only on
    // Windows.
    GTEST_SKIP() << "letter case names other folders here";
#endif
    Folders folders;
    writeInputs(folders);
    // The path is written out instead of using SRC, because run() would put the folder in with its
    // real letter case.
    std::string source = files::utf8FromPath(folders.source);
    // toupper is undefined for negative values other than EOF, hence the unsigned char parameter
    // for the bytes of non-ASCII names.
    std::transform(source.begin(), source.end(), source.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const Outcome outcome =
        run({"csv2xlsx", "SRC", "SAVE", "--log", source + "/RUN.JSONL"}, folders);
    EXPECT_EQ(outcome.status, 2) << outcome.err;
    EXPECT_NE(outcome.err.find("inside SOURCE"), std::string::npos) << outcome.err;
}

// The log may go where nothing of the run is read or written: into a SAVE that the run
// creates, and into a SAVE inside SOURCE, which the listing leaves out.
TEST(CommandLine, TheLogGoesIntoASaveThatTheRunCreates) {
    // "SRC/out" puts SAVE inside SOURCE. A log there is accepted although it lies below SOURCE,
    // unlike "SRC/deeper/run.jsonl" in the wrong cases, where SAVE is elsewhere.
    for (const char* save : {"SAVE", "SRC/out"}) {
        Folders folders;
        writeInputs(folders);
        const std::string log = std::string(save) + "/run.jsonl";
        const Outcome outcome = run({"csv2xlsx", "-q", "SRC", save, "--log", log}, folders);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        // Has to name the same folders that run() puts in for the two words: SAVE is "new" below
        // the save folder, and "SRC/out" is "out" below the source.
        const fs::path saved =
            std::string(save) == "SAVE" ? folders.save / "new" : folders.source / "out";
        EXPECT_TRUE(fs::exists(saved / "a.xlsx"));
        // The log must hold the record of a converted file; that it exists would not show that the
        // run wrote to it.
        EXPECT_NE(testdoubles::contents(saved / "run.jsonl").find("\"status\":\"ok\""),
                  std::string::npos);
    }
}

TEST(CommandLine, ASaveMadeForALogThatCannotBeOpenedIsRemovedAgain) {
    Folders folders;
    writeInputs(folders);
    // The folder "no" does not exist, so the log cannot be opened. SAVE lies two levels below the
    // existing folder, "new" and then "deeper", so a run that makes it has both to take away
    // again.
    const Outcome outcome =
        run({"csv2xlsx", "SRC", "SAVE/deeper", "--log", "SAVE/deeper/no/run.jsonl"}, folders);
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_NE(outcome.err.find("日志文件无法写入"), std::string::npos) << outcome.err;
    // Looks at the upper of the two levels: removing just "deeper" would leave "new" behind and
    // fail here.
    EXPECT_FALSE(fs::exists(folders.save / "new")) << outcome.err;
}

// "." is the working folder on the command line, as "./" is.
TEST(CommandLine, DotIsTheWorkingFolder) {
    Folders folders;
    writeInputs(folders);
    // The working folder belongs to the whole process, and run() works inside this process, so it
    // is set here for the command and put back at the end. The checks between are EXPECTs, which
    // carry on after a failure and so still reach the last line.
    const fs::path before = fs::current_path();
    fs::current_path(folders.source);
    const Outcome fromDot = run({"csv2xlsx", "-q", ".", "SAVE"}, folders);
    EXPECT_EQ(fromDot.status, 0) << fromDot.err;
    EXPECT_TRUE(fs::exists(folders.save / "new" / "a.xlsx")) << fromDot.err;
    // This time "." is the save folder itself and not "new" below it, which is why the result is
    // looked for directly in folders.save.
    fs::current_path(folders.save);
    const Outcome intoDot = run({"xlsx2csv", "-q", "SRC", "."}, folders);
    EXPECT_EQ(intoDot.status, 0) << intoDot.err;
    // The name is made of the workbook's name and its sheet's name, b and S.
    EXPECT_TRUE(fs::exists(folders.save / "b_S.csv")) << intoDot.err;
    fs::current_path(before);
}

TEST(CommandLine, AFolderWrittenFromTheRootIsAFolderNotAnOption) {
    // "/no-such-folder": on Windows a folder at the root of the current drive, never an option
    // written Windows' way; it is missing, so the run itself refuses it.
    Folders folders;
    const Outcome outcome = run({"csv2xlsx", "/no-such-folder", "SAVE"}, folders);
    // Status 1 shows that the parser took the argument as SOURCE; an unknown option would have
    // given 2.
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_NE(outcome.err.find(kSourceFolderMissing), std::string::npos) << outcome.err;
}

TEST(CommandLine, DoubleDashEndsTheOptions) {
    Folders folders;
    // A source folder whose name looks like an option. It has to be given as a relative path,
    // since an absolute one would not start with dashes, and so the working folder is changed to
    // its parent.
    fs::create_directories(folders.root / "--cells");
    std::ofstream(folders.root / "--cells" / "a.csv") << "x\n";
    fs::current_path(folders.root);
    // After "--" the word "--cells" is SOURCE and "SAVE" is still replaced by run(). Without the
    // "--" the parser would read the folder's name as an option.
    const Outcome outcome = run({"csv2xlsx", "--", "--cells", "SAVE"}, folders);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(fs::exists(folders.save / "new" / "a.xlsx")) << outcome.err;
}

}  // namespace
}  // namespace tabulon::cli
