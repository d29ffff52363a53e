// The staged tabulon-convert run as a script runs it, from the folder that holds its inputs
// and with relative paths: exit status, the first line of stderr, the files left in the save
// folder, and the --log file read back.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "xlsx_fixture.h"

namespace {

namespace fs = std::filesystem;
using tabulon::testdoubles::contents;

// Makes one shell word of any text. Inside single quotes the shell takes everything literally
// except the quote itself, so each quote closes the string, adds an escaped one and opens it
// again: a'b becomes 'a'\''b'.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The text with the working folder's own path left out, so that the absolute paths that the
// run shows read as the relative ones typed: "/tmp/x/in/a.csv" as "in/a.csv".
std::string relativeTo(const fs::path& folder, std::string text) {
    const std::string prefix = folder.string() + "/";
    // The search resumes where the text was cut out, so several paths on one line are all
    // shortened.
    for (std::size_t at = 0; (at = text.find(prefix, at)) != std::string::npos;)
        text.erase(at, prefix.size());
    return text;
}

// A status of -1 means that no exit code was obtained, which cannot equal a status expected by a
// case.
struct ToolRun {
    int status = -1;
    std::string err;
};

// Runs tabulon-convert ARGS in `folder` with stderr into a file (not a terminal); `asUser`
// runs it as a plain user, whom folder permissions bind, where the test runs as root.
ToolRun runTool(const fs::path& folder, const std::vector<std::string>& args, bool asUser = false) {
    const std::string user =
        asUser && ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    std::string command = "cd " + shellQuoted(folder.string()) + " && " + user + TABULON_CONVERT;
    for (const std::string& arg : args) command += " " + shellQuoted(arg);
    command += " > /dev/null 2> stderr.txt";
    const int raw = std::system(command.c_str());
    ToolRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.err = relativeTo(folder, contents(folder / "stderr.txt"));
    return run;
}

// Without a line break, find gives npos and substr returns the whole text; empty text stays empty.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The regular files under `folder`, relative to it and sorted.
std::vector<std::string> filesUnder(const fs::path& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    // A run that stops early may not have made the folder. That counts as no files, where the
    // iterator below would throw.
    if (!fs::is_directory(folder, ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(folder));
    // Directory iteration has no fixed order, and the lists are compared element by element.
    std::sort(files.begin(), files.end());
    return files;
}

// Makes missing parent folders first, since opening a stream does not. Binary mode keeps the bytes
// as given.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// in/a.csv (2 rows), in/sub/b.csv (3 rows), books/book.xlsx (sheets "data" of 2 rows and
// "more" of 1 row), bad/c.csv (bytes that no encoding reads).
void writeInputs(const fs::path& root) {
    using namespace tabulon::testdoubles;
    writeFile(root / "in" / "a.csv", "a,b\n1,2\n");
    writeFile(root / "in" / "sub" / "b.csv", "c\n3\n4\n");
    writeFile(root / "bad" / "c.csv", "a,\xff\xff\n");  // neither UTF-8 nor GB18030
    FixtureWorkbook book;
    book.sheets.push_back(
        {"data", row(1, inlineText("A1", "x")) + row(2, num("A2", "1")), {}, false});
    book.sheets.push_back({"more", row(1, inlineText("A1", "y")), {}, false});
    fs::create_directories(root / "books");
    writeWorkbook(root / "books" / "book.xlsx", book);
}

// One command line and all that a script could observe from it. Paths in the expected texts are
// relative, because runTool strips the working folder from stderr before the comparison.
struct RunCase {
    const char* name;
    std::vector<std::string> args;
    // A folder with the name of an output blocks that file and makes its save fail.
    std::vector<std::string> foldersMadeFirst;  // under the working folder, before the run
    int status;
    std::string firstErrLine;
    std::string errHolds;                // a text the whole stderr holds, when not empty
    // Must be written in sorted order. Folders do not count, so one made beforehand to block an
    // output is not listed.
    std::vector<std::string> filesLeft;  // under out/
};

class TabulonConvertRun : public ::testing::TestWithParam<RunCase> {};

// Inputs and blocking folders must be in place before the tool starts. The whole stderr is
// attached to the failure messages, because a wrong first line alone seldom tells why.
TEST_P(TabulonConvertRun, ExitStatusFirstLineAndFilesLeft) {
    const RunCase& c = GetParam();
    tabulon::testdoubles::Folders folders;
    writeInputs(folders.root);
    for (const std::string& folder : c.foldersMadeFirst)
        fs::create_directories(folders.root / folder);
    const ToolRun run = runTool(folders.root, c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    // Quiet runs that succeed expect an empty first line here.
    EXPECT_EQ(firstLine(run.err), c.firstErrLine) << run.err;
    if (!c.errHolds.empty()) {
        EXPECT_NE(run.err.find(c.errHolds), std::string::npos) << run.err;
    }
    EXPECT_EQ(filesUnder(folders.root / "out"), c.filesLeft);
}

const RunCase kRunCases[] = {
    {"EachFileOnItsOwnLine",
     {"csv2xlsx", "in", "out"},
     {},
     0,
     "[1/2] in/a.csv",
     "\n[2/2] in/sub/b.csv\n成功转换2个文件，耗时",
     {"a.xlsx", "sub/b.xlsx"}},
    {"EndLineCountsConvertedSkippedFailed",
     {"xlsx2csv", "books", "out/"},
     {},
     0,
     "[1/1] books/book.xlsx",
     "(converted 1, skipped 0, failed 0 in ",
     {"book_data.csv", "book_more.csv"}},
    {"QuietPrintsNothingForACompleteRun",
     {"csv2xlsx", "-q", "in", "out"},
     {},
     0,
     "",
     "",
     {"a.xlsx", "sub/b.xlsx"}},
    {"OneCsvFileLandsInSaveUnderItsOwnName",
     {"csv2xlsx", "in/sub/b.csv", "out"},
     {},
     0,
     "[1/1] in/sub/b.csv",
     "成功转换1个文件",
     {"b.xlsx"}},
    {"OneWorkbookLandsInSaveUnderItsOwnName",
     {"xlsx2csv", "--quiet", "books/book.xlsx", "out", "--sheet-number", "2"},
     {},
     0,
     "",
     "",
     {"book_more.csv"}},
    {"CsvSaveFailureGivesTheSystemCause",
     {"csv2xlsx", "-q", "in", "out"},
     {"out/a.xlsx"},
     1,
     "Err Message: in/a.csv: 保存失败,请检查文件是否被占用,或该xlsx文件是临时文件!",
     "\nIs a directory\n",
     {}},
    {"CsvSaveFailureEndsWithTheCounts",
     {"csv2xlsx", "in", "out"},
     {"out/a.xlsx"},
     1,
     "[1/2] in/a.csv",
     "\nstopped early: converted 0, skipped 0, failed 1 in ",
     {}},
    {"XlsxSaveFailureGivesTheSystemCause",
     {"xlsx2csv", "-q", "books", "out"},
     {"out/book_data.csv"},
     1,
     "Err Message: books/book.xlsx: 保存失败,字符编码有误或文件被占用!",
     "\nIs a directory\n",
     {}},
    {"ALogThatCannotBeWrittenStopsBeforeAnyFile",
     {"csv2xlsx", "in", "out", "--log", "no-such-folder/run.jsonl"},
     {},
     1,
     "tabulon-convert: 日志文件无法写入：no-such-folder/run.jsonl : No such file or directory",
     "",
     {}},
    {"ALogThatCannotBeWrittenToFailsTheRun",
     {"csv2xlsx", "in", "out", "--log", "/dev/full"},
     {},
     1,
     "[1/2] in/a.csv",
     "\ntabulon-convert: 日志文件写入失败：/dev/full : No space left on device\n",
     {"a.xlsx", "sub/b.xlsx"}},
    {"ASaveFolderThatCannotBeCreatedIsTheConvertersMessage",
     {"csv2xlsx", "in", "in/a.csv/out"},
     {},
     1,
     "Err Message: 保存文件夹无法创建",
     "\n文件夹：in/a.csv/out\n原因：Not a directory\n",
     {}},
    {"AMissingSourceKeepsTheWindowsMessage",
     {"csv2xlsx", "no-such-folder", "out"},
     {},
     1,
     "Err Message: 源文件夹路径不存在,请选选择文件夹!",
     "stopped early: converted 0, skipped 0, failed 0",
     {}},
    {"QuietEncodingRefusalNamesTheFile",
     {"csv2xlsx", "-q", "bad", "out", "--encoding", "utf-8"},
     {},
     1,
     "Err Message: 无法解析csv文件字符编码!",
     "\nbad/c.csv\n",  // the refusal names its file itself, under the headline
     {}},
};

// The case names serve directly as gtest names, so they are written without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Rules, TabulonConvertRun, ::testing::ValuesIn(kRunCases),
                         [](const auto& runCase) { return std::string(runCase.param.name); });

// Help that cannot be written is a failure, as for any other program writing to a full disk.
TEST(TabulonConvertHelp, ThatCannotBeWrittenExitsOne) {
    for (const char* args : {" --help", " xlsx2csv --help", " help csv2xlsx", " --version"}) {
        const std::string command =
            std::string(TABULON_CONVERT) + args + " > /dev/full 2> /dev/null";
        const int raw = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << args;
    }
}

// A file named alone, in the working folder, has no folder part to take its folder from.
TEST(TabulonConvertOneFile, NamedWithoutAFolderIsFoundInTheWorkingFolder) {
    tabulon::testdoubles::Folders folders;
    writeInputs(folders.root);
    // The tool starts inside books/, so "../out" is the same folder that is checked from the root
    // below. No sheet is chosen, hence one CSV file for each of the two sheets.
    const ToolRun run = runTool(folders.root / "books", {"xlsx2csv", "-q", "book.xlsx", "../out"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(filesUnder(folders.root / "out"),
              (std::vector<std::string>{"book_data.csv", "book_more.csv"}));
}

// The log's lines, each parsed as one JSON object, paths relative to the working folder.
std::vector<QJsonObject> logRecords(const fs::path& folder, const fs::path& log) {
    std::vector<QJsonObject> records;
    // Paths are shortened in the raw text, before parsing, so every field of every record is
    // covered at once.
    std::istringstream in(relativeTo(folder, contents(log)));
    for (std::string line; std::getline(in, line);) {
        QJsonParseError error;
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        // A function that returns a value cannot use the ASSERT forms. A line that fails to parse
        // still adds an empty object, which keeps the number of records equal to the number of
        // lines.
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
        EXPECT_TRUE(document.isObject()) << line;
        records.push_back(document.object());
    }
    return records;
}

// A key that is absent gives an undefined value, which is different from a JSON null.
QJsonValue field(const QJsonObject& record, const char* name) {
    return record.value(QLatin1StringView(name));
}

// A value that is not a string reads as empty text.
std::string text(const QJsonValue& value) { return value.toString().toStdString(); }

// A value that is not an array gives an empty list.
std::vector<std::string> texts(const QJsonValue& value) {
    std::vector<std::string> all;
    for (const QJsonValue& item : value.toArray()) all.push_back(text(item));
    return all;
}

// The inputs are taken in path order: a.csv succeeds, sub/b.csv fails and sub/c.csv would come
// third. A failed file gets a record of its own, while one that was not reached gets none.
TEST(TabulonConvertLog, HoldsOneRecordPerInputUpToTheFailure) {
    tabulon::testdoubles::Folders folders;
    writeInputs(folders.root);
    writeFile(folders.root / "in" / "sub" / "c.csv", "d\n");
    // A folder in the place of the second output makes that save fail after the first file has
    // been written.
    fs::create_directories(folders.root / "out" / "sub" / "b.xlsx");
    const ToolRun run = runTool(folders.root, {"csv2xlsx", "in", "out", "--log", "run.jsonl"});
    ASSERT_EQ(run.status, 1) << run.err;
    const std::vector<QJsonObject> records = logRecords(folders.root, folders.root / "run.jsonl");
    // The records are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(records.size(), 2u);  // the third file is never tried

    EXPECT_EQ(text(field(records[0], "input")), "in/a.csv");
    EXPECT_EQ(texts(field(records[0], "outputs")), std::vector<std::string>{"out/a.xlsx"});
    EXPECT_EQ(text(field(records[0], "status")), "ok");
    // This holds only when the key is present with a null value; leaving the key out would fail.
    EXPECT_TRUE(field(records[0], "cause").isNull());
    // The default of -1 is returned for a missing or non-numeric field, so neither can pass as a
    // count. The time below uses the same device.
    EXPECT_EQ(field(records[0], "rows").toInteger(-1), 2);
    EXPECT_GE(field(records[0], "seconds").toDouble(-1), 0.0);

    EXPECT_EQ(text(field(records[1], "input")), "in/sub/b.csv");
    EXPECT_TRUE(texts(field(records[1], "outputs")).empty());
    EXPECT_EQ(text(field(records[1], "status")), "failed");
    // The message and the system's reason share one string with a line break between them. It is
    // escaped in the file, so the record still takes one line.
    EXPECT_EQ(text(field(records[1], "cause")),
              "保存失败,请检查文件是否被占用,或该xlsx文件是临时文件!\nIs a directory");
    // The time is recorded for a failed file as well.
    EXPECT_TRUE(field(records[1], "seconds").isDouble());
}

// Quiet mode silences the progress lines but not the log. A workbook is one input and so gives one
// record, however many CSV files come out of it.
TEST(TabulonConvertLog, ListsEveryOutputOfAWorkbookAndItsRows) {
    tabulon::testdoubles::Folders folders;
    writeInputs(folders.root);
    const ToolRun run =
        runTool(folders.root, {"xlsx2csv", "-q", "books", "out", "--log=run.jsonl"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<QJsonObject> records = logRecords(folders.root, folders.root / "run.jsonl");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(text(field(records[0], "input")), "books/book.xlsx");
    EXPECT_EQ(texts(field(records[0], "outputs")),
              (std::vector<std::string>{"out/book_data.csv", "out/book_more.csv"}));
    EXPECT_EQ(text(field(records[0], "status")), "ok");
    // The sum over both sheets: 2 rows in "data" and 1 in "more".
    EXPECT_EQ(field(records[0], "rows").toInteger(-1), 3);
}

TEST(TabulonConvertLog, EscapesTheBytesOfANameThatIsNotUtf8) {
    tabulon::testdoubles::Folders folders;
    // The name holds a quote, which JSON must escape, and the byte 0xff, which cannot occur in
    // UTF-8.
    writeFile(folders.root / "in" / "q\"\xff.csv", "a\n");
    const ToolRun run = runTool(folders.root, {"csv2xlsx", "in", "out", "--log", "run.jsonl"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string log = relativeTo(folders.root, contents(folders.root / "run.jsonl"));
    EXPECT_NE(
        log.find("{\"input\":\"in/q\\\"\\udcff.csv\",\"outputs\":[\"out/q\\\"\\udcff.xlsx\"]"),
        std::string::npos)
        << log;
}

struct LeftOutCase {
    const char* name;
    const char* command;
    const char* source;  // under the working folder, with an unreadable sub-folder "locked"
    const char* output;  // the output of the readable input, under out/
};

class TabulonConvertLeftOut : public ::testing::TestWithParam<LeftOutCase> {};

// An unreadable sub-folder (SOURCE "/" holds /proc) is named in a warning, the rest converted,
// the end line and the log tell it, and the run exits 1: nothing is missing silently.
TEST_P(TabulonConvertLeftOut, AnUnreadableSubFolderIsNamedAndTheRestConverted) {
    const LeftOutCase& c = GetParam();
    tabulon::testdoubles::Folders folders;
    writeInputs(folders.root);
    const fs::path locked = folders.root / c.source / "locked";
    writeFile(locked / "hidden.csv", "z\n");
    fs::copy_file(folders.root / "books" / "book.xlsx", locked / "hidden.xlsx");
    fs::permissions(folders.root, fs::perms::all);
    fs::permissions(locked, fs::perms::none);
    const ToolRun run =
        runTool(folders.root, {c.command, c.source, "out", "--log", "run.jsonl"}, true);
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string source = c.source;
    EXPECT_NE(run.err.find("Err Message: 源文件夹中的文件夹无法读取，其中的文件未转换\n文件夹：" +
                           source + "/locked\n原因：Permission denied\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("成功转换1个文件"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(", unreadable folders left out 1 in "), std::string::npos) << run.err;
    const std::vector<std::string> outputs = filesUnder(folders.root / "out");
    EXPECT_NE(std::find(outputs.begin(), outputs.end(), c.output), outputs.end());
    const std::vector<QJsonObject> records = logRecords(folders.root, folders.root / "run.jsonl");
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(text(field(records[0], "input")), source + "/locked");
    EXPECT_EQ(text(field(records[0], "status")), "skipped");
    EXPECT_EQ(text(field(records[0], "cause")),
              "源文件夹中的文件夹无法读取，其中的文件未转换\n文件夹：" + source +
                  "/locked\n原因：Permission denied");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, TabulonConvertLeftOut,
    ::testing::Values(LeftOutCase{"csv2xlsx", "csv2xlsx", "in/sub", "b.xlsx"},
                      LeftOutCase{"xlsx2csv", "xlsx2csv", "books", "book_data.csv"}),
    [](const auto& leftOutCase) { return std::string(leftOutCase.param.name); });

}  // namespace
