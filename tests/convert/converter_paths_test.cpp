// Output paths as all three converters see them: folder spellings, the save folder inside the
// source folder, and outputs of one run that would share a name.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "csv_to_xlsx.h"
#include "path_text.h"
#include "run_common.h"
#include "scripted_automation.h"
#include "xls_to_xlsx.h"
#include "xlsx_fixture.h"
#include "xlsx_to_csv.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using testdoubles::contents;
using testdoubles::FixtureWorkbook;
using testdoubles::inlineText;
using testdoubles::RecordingHost;
using testdoubles::row;

// The two results that these tests compare, copied out of each converter's own run result so that
// one test body serves all three.
struct Outcome {
    bool complete;
    long long converted;
};

// One converter as these tests drive it: how to write one of its inputs holding `text`, the
// output name of an input's stem, and a whole run.
struct Converter {
    // Becomes part of the generated test names, so it may hold only letters, digits and
    // underscores.
    const char* what;
    // Without the dot, which the tests add themselves.
    const char* extension;
    void (*writeInput)(const fs::path& path, const std::string& text);
    // Gives the name for an input that collides with no other; numbered names are listed in
    // distinctOutputs.
    std::string (*outputName)(const std::string& stem);
    // Takes the folders as text, not as paths, so that the spelling under test reaches the
    // converter unchanged.
    Outcome (*run)(const std::string& source, const std::string& save, RecordingHost& host);
    // Two input names of one folder whose outputs would share a name, and the names written.
    std::vector<std::string> collidingInputs;
    // Names relative to the save folder. The tests compare them as a set, so which input gets the
    // number is not checked.
    std::vector<std::string> distinctOutputs;
};

// Lets gtest print a converter by its short name when it describes a parameter.
void PrintTo(const Converter& converter, std::ostream* out) { *out << converter.what; }

// Creates missing parent folders first, so callers can write straight into "src/Sub". Binary mode
// keeps line ends as given on every platform.
void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Builds a real workbook with one sheet, "Sheet1", holding the text in A1. That title is where the
// "_Sheet1.csv" in kXlsxToCsv's output names comes from.
void writeXlsx(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    testdoubles::writeWorkbook(
        path, FixtureWorkbook{{{"Sheet1", row(1, inlineText("A1", text)), {}, false}}, {}, false});
}

// The number goes before the last extension only: the second a.xlsx.xlsx becomes a.xlsx_2.xlsx.
const Converter kCsvToXlsx{
    "csv2xlsx",
    "csv",
    [](const fs::path& path, const std::string& text) { writeBytes(path, text + "\n"); },
    [](const std::string& stem) { return stem + ".xlsx"; },
    [](const std::string& source, const std::string& save, RecordingHost& host) {
        CsvToXlsxOptions options;
        options.sourceFolder = source;
        options.saveFolder = save;
        options.encoding = kDetectEncoding;
        options.delimiterChoice = kDelimiterComma;
        RunOutcome outcome = runCsvToXlsx(options, host);
        return Outcome{outcome.complete, outcome.converted};
    },
    // The ".csv" rule maps both onto a.xlsx.xlsx.
    {"a.csv.csv", "a.xlsx.csv"},
    {"a.xlsx.xlsx", "a.xlsx_2.xlsx"}};

// An output name joins the stem and the sheet title, so a.xlsx gives a_Sheet1.csv.
const Converter kXlsxToCsv{
    "xlsx2csv",
    "xlsx",
    writeXlsx,
    [](const std::string& stem) { return stem + "_Sheet1.csv"; },
    [](const std::string& source, const std::string& save, RecordingHost& host) {
        XlsxToCsvOptions options;
        options.sourceFolder = source;
        options.saveFolder = save;
        options.encoding = "utf-8";
        RunOutcome outcome = runXlsxToCsv(options, host);
        return Outcome{outcome.complete, outcome.converted};
    },
    // Every ".xlsx" leaves the stem: both are "a".
    {"a.xlsx", "a.xlsx.xlsx"},
    {"a_Sheet1.csv", "a_Sheet1_2.csv"}};

// The inputs are plain text, not real workbooks; the scripted backend handles them in place of a
// real one. Each run gets a new backend, so nothing carries over between reruns except the files.
// This converter takes .xlsx inputs as well, which is why a.xls and a.xlsx collide.
const Converter kXlsToXlsx{
    "xls2xlsx",
    "xls",
    [](const fs::path& path, const std::string& text) { writeBytes(path, text); },
    [](const std::string& stem) { return stem + ".xlsx"; },
    [](const std::string& source, const std::string& save, RecordingHost& host) {
        testdoubles::ScriptedBackend backend;
        RunOutcome result = runXlsToXlsx({source, save}, host, backend);
        return Outcome{result.complete, result.converted};
    },
    {"a.xls", "a.xlsx"},
    {"a.xlsx", "a_2.xlsx"}};

// A fresh folder per test, made the working directory for the test's length.
class InTemporaryFolder {
  public:
    // The process id keeps test processes that run side by side apart, and the test name separates
    // tests within one process.
    InTemporaryFolder() {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Names of parameterized tests contain slashes, which would otherwise split the folder
        // name into nested folders.
        for (char& c : name)
            if (c == '/') c = '_';
        root =
            fs::temp_directory_path() / ("tabulon-paths-" + std::to_string(getpid()) + "-" + name);
        // Clears what an aborted run with the same process id and test name may have left.
        fs::remove_all(root);
        fs::create_directories(root);
        // Saved before the change, since the destructor has to return there.
        previous = fs::current_path();
        fs::current_path(root);
    }
    ~InTemporaryFolder() {
        // The working directory must be left before it is deleted: Windows refuses to remove a
        // current directory, and later tests would start in a folder that is gone.
        fs::current_path(previous);
        fs::remove_all(root);
    }

    // Every file under the root but the source folder, by its generic relative path.
    std::set<std::string> filesOutsideSource() const {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            std::string name = entry.path().lexically_relative(root).generic_string();
            // rfind with position 0 tests for a prefix. Only regular files count, so an empty
            // folder in the save tree goes unnoticed here.
            if (entry.is_regular_file() && name.rfind("src/", 0) != 0) names.insert(name);
        }
        return names;
    }

    fs::path root;
    fs::path previous;
};

struct Spelling {
    const char* what;
    const char* source;  // "@" stands for the test folder's absolute path
    const char* save;
};

void PrintTo(const Spelling& spelling, std::ostream* out) {
    *out << spelling.source << " -> " << spelling.save;
}

// Only a leading "@" is replaced: "@/src/" becomes the root's path followed by "/src/", separators
// kept as spelled. Other text is returned unchanged and resolves against the working directory.
std::string spelled(const std::string& text, const fs::path& root) {
    return text.rfind("@", 0) == 0 ? files::utf8FromPath(root) + text.substr(1) : text;
}

class FolderSpellings : public ::testing::TestWithParam<std::tuple<Converter, Spelling>> {};

// Whatever the spelling, the result must be the same: a file at the top and one in a sub folder,
// each placed under "out" at its relative place.
TEST_P(FolderSpellings, OutputsMirrorTheSourceTreeInsideTheSaveFolder) {
    const auto& [converter, spelling] = GetParam();
    InTemporaryFolder folder;
    converter.writeInput(folder.root / "src" / (std::string("a.") + converter.extension), "a");
    converter.writeInput(folder.root / "src" / "Sub" / (std::string("b.") + converter.extension),
                         "b");
    fs::create_directories(folder.root / "out");
    RecordingHost host;
    Outcome outcome = converter.run(spelled(spelling.source, folder.root),
                                    spelled(spelling.save, folder.root), host);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(outcome.converted, 2);
    EXPECT_EQ(folder.filesOutsideSource(),
              (std::set<std::string>{"out/" + converter.outputName("a"),
                                     "out/Sub/" + converter.outputName("b")}));
    // The status line names each input by its absolute path.
    ASSERT_EQ(host.statuses.size(), 3u);
    // Index 1 is the second input, as the file at the top comes before the one in the sub folder;
    // the third status is the closing line.
    EXPECT_EQ(host.statuses[1], files::utf8FromPath(folder.root / "src" / "Sub" /
                                                    (std::string("b.") + converter.extension)));
}

const Converter kConverters[] = {kCsvToXlsx, kXlsxToCsv, kXlsToXlsx};

// Runs each converter with each spelling: six spellings outside Windows make 18 tests, and the two
// with backslashes make 24 on Windows. Elsewhere a backslash is an ordinary file name character,
// so those two stay conditional.
INSTANTIATE_TEST_SUITE_P(
    Table, FolderSpellings,
    ::testing::Combine(
        ::testing::ValuesIn(kConverters),
        ::testing::Values(Spelling{"relative", "src", "out"},
                          Spelling{"relative_source_with_trailing_separator", "src/", "out"},
                          Spelling{"relative_save_with_trailing_separator", "src", "out/"},
                          Spelling{"repeated_separators_and_dots", "./src//", "out/../out/."},
                          Spelling{"dot_dot_through_a_sub_folder", "src/Sub/..", "./out"},
#ifdef _WIN32
                          Spelling{"backslashes_and_mixed", "src\\", "out/.\\"},
                          Spelling{"absolute_with_backslashes", "@\\src\\", "@/out\\"},
#endif
                          Spelling{"absolute_with_trailing_separators", "@/src/", "@/out//"})),
    [](const auto& test) {
        return std::string(std::get<0>(test.param).what) + "_" + std::get<1>(test.param).what;
    });

class EveryConverter : public ::testing::TestWithParam<Converter> {};

// If the save folder were listed, old would be converted too and the count would be 2.
TEST_P(EveryConverter, ASaveFolderInsideTheSourceFolderIsNeverListed) {
    const Converter& converter = GetParam();
    InTemporaryFolder folder;
    const std::string ext = converter.extension;
    converter.writeInput(folder.root / "src" / ("a." + ext), "a");
    // An input-type file already in the save folder, as an earlier run may leave one.
    converter.writeInput(folder.root / "src" / "out" / ("old." + ext), "old");
    // The later runs start with the first run's output in place. This matters most for xls2xlsx,
    // whose a.xlsx output is itself a possible input.
    for (int rerun = 0; rerun < 3; ++rerun) {
        RecordingHost host;
        Outcome outcome = converter.run("src", "src/out", host);
        EXPECT_TRUE(outcome.complete);
        EXPECT_EQ(outcome.converted, 1) << "run " << rerun;
    }
    std::set<std::string> saved;
    for (const auto& entry : fs::recursive_directory_iterator(folder.root / "src" / "out"))
        if (entry.is_regular_file())
            saved.insert(entry.path().lexically_relative(folder.root / "src" / "out").string());
    // Exactly the old file and the one new output: nothing derived from old, and no numbered copy
    // from the reruns.
    EXPECT_EQ(saved, (std::set<std::string>{"old." + ext, converter.outputName("a")}));
}

TEST_P(EveryConverter, OutputsThatWouldShareANameGetDistinctNamesAndEachCounts) {
    const Converter& converter = GetParam();
    InTemporaryFolder folder;
    for (const std::string& name : converter.collidingInputs)
        converter.writeInput(folder.root / "src" / name, "from " + name);
    fs::create_directories(folder.root / "out");
    // The second run finds both outputs in place and must produce the same two names, not a third.
    for (int rerun = 0; rerun < 2; ++rerun) {
        RecordingHost host;
        Outcome outcome = converter.run("src", "out", host);
        EXPECT_TRUE(outcome.complete)
            << "run " << rerun << ": " << (host.messages.empty() ? "" : host.messages.front());
        EXPECT_EQ(outcome.converted, 2);
        // A rerun overwrites its own earlier outputs: files from before a run take no number.
        std::set<std::string> expected;
        for (const std::string& name : converter.distinctOutputs) expected.insert("out/" + name);
        EXPECT_EQ(folder.filesOutsideSource(), expected) << "run " << rerun;
    }
    // The inputs hold different text, so equal files would mean that one input had been written
    // under both names.
    EXPECT_NE(contents(folder.root / "out" / converter.distinctOutputs[0]),
              contents(folder.root / "out" / converter.distinctOutputs[1]));
}

INSTANTIATE_TEST_SUITE_P(Table, EveryConverter, ::testing::ValuesIn(kConverters),
                         [](const auto& test) { return std::string(test.param.what); });

// The characters <, >, | and " all become "_", so the four titles end up as "Q_1" and need numbers
// 2 to 4. Each sheet holds its own position in A1, which shows which sheet went into which file.
TEST(SheetTitleCollisions, TitlesThatDifferOnlyInReplacedCharactersGetNumberedFiles) {
    InTemporaryFolder folder;
    FixtureWorkbook book;
    const char* titles[] = {"Q<1", "Q>1", "Q|1", "Q\"1"};
    for (int i = 0; i < 4; ++i)
        book.sheets.push_back({titles[i], row(1, inlineText("A1", std::to_string(i + 1))), {}});
    fs::create_directories(folder.root / "src");
    fs::create_directories(folder.root / "out");
    testdoubles::writeWorkbook(folder.root / "src" / "legal.xlsx", book);
    RecordingHost host;
    Outcome outcome = kXlsxToCsv.run("src", "out", host);
    EXPECT_TRUE(outcome.complete);
    // The count is of workbooks, not of the four files written.
    EXPECT_EQ(outcome.converted, 1);
    const char* names[] = {"legal_Q_1.csv", "legal_Q_1_2.csv", "legal_Q_1_3.csv",
                           "legal_Q_1_4.csv"};
    // The first byte is the sheet's number, so this also proves that numbers are given in sheet
    // order.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(contents(folder.root / "out" / names[i]).substr(0, 1), std::to_string(i + 1))
            << names[i];
    EXPECT_EQ(folder.filesOutsideSource().size(), 4u);
}

}  // namespace
}  // namespace tabulon
