// tabulon-convert xlsx2csv: the flags reach the converter, the texts are the window's, and the
// exit status is 0 only for a complete run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "in_process_run.h"
#include "line_end.h"
#include "messages.h"
#include "path_text.h"
#include "run_common.h"
#include "xlsx_fixture.h"

namespace tabulon::cli {
namespace {

using tabulon::testdoubles::contents;
using tabulon::testdoubles::Folders;

using CommandRun = CommandOutcome;

// Runs "tabulon-convert xlsx2csv ARGS..." in this process.
CommandRun runCommand(std::vector<std::string> args) {
    // The subcommand must come first, as it would on a real command line; the tests pass only what
    // follows it.
    args.insert(args.begin(), "xlsx2csv");
    return runInProcess(std::move(args));
}

// A workbook of two sheets, "first" and "second", each holding its name in A1 and a number and
// a Chinese text in row 2.
void writeTwoSheets(const Folders& folders) {
    using namespace tabulon::testdoubles;
    FixtureWorkbook book;
    // Row 1 has one cell and row 2 has two, so a full CSV of the sheet shows how the short row is
    // padded: "first," above the two values of row 2.
    for (const char* title : {"first", "second"})
        book.sheets.push_back(
            {title,
             row(1, inlineText("A1", title)) + row(2, num("A2", "1.5") + inlineText("B2", "中")),
             {},
             false});
    writeWorkbook(folders.source / "book.xlsx", book);
}

// Lets the expected texts be written with "\n" on every platform: where the line end is "\r\n",
// "a\n" becomes "a\r\n". The other bytes are copied one by one, so GBK and UTF-8 text passes
// unchanged.
std::string lines(std::string_view text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string(csv::platformLineEnd()) : std::string(1, c);
    return out;
}

TEST(Xlsx2csvCommand, HelpListsEveryOption) {
    const CommandRun run = runCommand({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"--sheet-number", "--sheet-name", "--cells", "--encoding",
                               "--no-sheet-title", "SOURCE SAVE"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

TEST(Xlsx2csvCommand, RefusesAWrongCommandLineWithStatus2) {
    // In turn: a missing save folder, a third folder, an unknown option, an option without its
    // value, and two ways of choosing a sheet at once. Status 2 is for a wrong command line; a
    // source folder that doesn't exist gives 1.
    const std::vector<std::vector<std::string>> wrong = {
        {"only-one-folder"},
        {"a", "b", "c"},
        {"a", "b", "--colour", "red"},
        {"a", "b", "--cells"},
        {"a", "b", "--sheet-number", "1", "--sheet-name", "x"},
    };
    for (const auto& args : wrong) {
        const CommandRun run = runCommand(args);
        EXPECT_EQ(run.status, 2) << args.back();
        EXPECT_NE(run.err.find("try 'tabulon-convert xlsx2csv --help'"), std::string::npos)
            << args.back();
    }
}

TEST(Xlsx2csvCommand, DefaultsAreTheWindowsAllSheetsWithTitlesInGbk) {
    Folders folders;
    writeTwoSheets(folders);
    const CommandRun run =
        runCommand({files::utf8FromPath(folders.source), files::utf8FromPath(folders.save)});
    EXPECT_EQ(run.status, 0) << run.err;
    // The bytes d6 d0 are 中 in GBK; in UTF-8 it would take three bytes.
    EXPECT_EQ(contents(folders.save / "book_first.csv"), lines("first,\n1.5,\xd6\xd0\n"));
    EXPECT_EQ(contents(folders.save / "book_second.csv"), lines("second,\n1.5,\xd6\xd0\n"));
    EXPECT_NE(run.err.find(files::utf8FromPath(folders.source / "book.xlsx")), std::string::npos);
    // The count is of workbooks, not of CSV files: one book gave two files here, and the text
    // still says 1.
    EXPECT_NE(run.err.find("成功转换1个文件，耗时"), std::string::npos) << run.err;
}

TEST(Xlsx2csvCommand, FlagsChooseSheetCellsEncodingAndName) {
    struct Case {
        std::vector<std::string> flags;
        const char* file;
        const char* csv;
    };
    // Sheet numbers start at 1, and a value may follow its option after a space or "=". Chosen
    // cells come one to a line in the order given, so B2,A1 puts 中 first, in GBK as no encoding is
    // named. A2 is 1.5 in both sheets, so the last case doesn't tell which one book.csv came from.
    // Its literal is split after the byte order mark because the "1" would otherwise be read as a
    // further digit of \xbf.
    const Case cases[] = {
        {{"--sheet-number", "2", "--encoding", "utf-8"}, "book_second.csv", "second,\n1.5,中\n"},
        {{"--sheet-name=first", "--cells", "B2,A1"}, "book_first.csv", "\xd6\xd0\nfirst\n"},
        {{"--no-sheet-title", "--encoding=utf-8-sig", "--cells=A2"},
         "book.csv",
         "\xef\xbb\xbf"
         "1.5\n"},
    };
    for (const Case& c : cases) {
        // Fresh folders for each case, so a CSV left by an earlier one can't satisfy the check.
        Folders folders;
        writeTwoSheets(folders);
        std::vector<std::string> args = {files::utf8FromPath(folders.source),
                                         files::utf8FromPath(folders.save)};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const CommandRun run = runCommand(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(contents(folders.save / c.file), lines(c.csv)) << c.file;
    }
}

TEST(Xlsx2csvCommand, ARunThatEndsEarlyShowsTheBoxAndExitsWith1) {
    Folders folders;
    writeTwoSheets(folders);
    // A sound book.xlsx lies beside the damaged one, and the status must be 1 all the same.
    std::ofstream(folders.source / "damaged.xlsx") << "not a workbook";
    const CommandRun damaged =
        runCommand({files::utf8FromPath(folders.source), files::utf8FromPath(folders.save)});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("Err Message:"), std::string::npos) << damaged.err;
    EXPECT_NE(damaged.err.find("damaged.xlsx"), std::string::npos) << damaged.err;
    // A missing source folder is a failed run, not a wrong command line, so it gives 1 as well.
    const CommandRun noFolder =
        runCommand({files::utf8FromPath(folders.root / "none"), files::utf8FromPath(folders.save)});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_NE(noFolder.err.find(kSourceFolderMissing), std::string::npos) << noFolder.err;
}

TEST(Xlsx2csvCommand, ListSheetsPrintsNumberNameAndStateAndConvertsNothing) {
    using namespace tabulon::testdoubles;
    Folders folders;
    FixtureWorkbook book;
    book.sheets.push_back({"Data", row(1, num("A1", "1")), {}, false});
    // The last field makes this a chart sheet. It is listed with "-" and takes no number, so Old,
    // third in the book, is number 2.
    book.sheets.push_back({"Chart1", {}, {}, true});
    book.sheets.push_back({"Old", row(1, num("A1", "2")), {}, false});
    book.sheets.push_back({"秘密", row(1, num("A1", "3")), {}, false});
    // The states go with the sheets by position, and an empty one is listed as visible. Hidden
    // sheets keep their place in the numbering: Old is 2 and the very hidden sheet is 3.
    writeWorkbook(folders.source / "book.xlsx", book, {"", "", "hidden", "veryHidden"});
    const CommandRun run =
        runCommand({"--list-sheets", files::utf8FromPath(folders.source / "book.xlsx")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "1\tData\tvisible\n-\tChart1\tvisible\n2\tOld\thidden\n3\t秘密\tvery hidden\n");
    // Listing leaves stderr empty, without the progress or end line of a conversion, so its output
    // can be piped on.
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::filesystem::is_empty(folders.save));
}

TEST(Xlsx2csvCommand, ListSheetsTakesOneWorkbookAndNoSave) {
    Folders folders;
    writeTwoSheets(folders);
    const std::string workbook = files::utf8FromPath(folders.source / "book.xlsx");
    // A folder in place of a workbook, then a save folder beside it. Both are refused as wrong
    // command lines.
    const std::vector<std::vector<std::string>> wrong = {
        {"--list-sheets", files::utf8FromPath(folders.source)},
        {"--list-sheets", workbook, files::utf8FromPath(folders.save / "new")},
    };
    for (const auto& args : wrong) {
        const CommandRun run = runCommand(args);
        EXPECT_EQ(run.status, 2) << args.back();
        EXPECT_NE(run.err.find("--list-sheets"), std::string::npos) << run.err;
        // The refusal must come before the save folder is created.
        EXPECT_FALSE(std::filesystem::exists(folders.save / "new"));
    }
    std::ofstream(folders.source / "damaged.xlsx") << "not a workbook";
    // The command line is right this time and reading the workbook fails, hence 1 and not 2.
    const CommandRun damaged =
        runCommand({"--list-sheets", files::utf8FromPath(folders.source / "damaged.xlsx")});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("damaged.xlsx"), std::string::npos) << damaged.err;
}

}  // namespace
}  // namespace tabulon::cli
