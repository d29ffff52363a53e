// Several files of a run converting at once show the user what one file at a time shows: the
// same output names and bytes, the status line and the notices in list order, and the first
// failure in list order ending the run with nothing of the files after it left behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../test_names.h"
#include "csv_to_xlsx.h"
#include "path_text.h"
#include "run_common.h"
#include "xlsx_fixture.h"
#include "xlsx_to_csv.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using testdoubles::contents;
using testdoubles::FixtureWorkbook;
using testdoubles::Folders;
using testdoubles::messageText;
using testdoubles::num;
using testdoubles::RecordingHost;
using testdoubles::row;
using testdoubles::writeWorkbook;

// Rows of three numbers, from row 1 to `rows`.
std::string numberRows(int rows) {
    std::string data;
    for (int r = 1; r <= rows; ++r) {
        const std::string n = std::to_string(r);
        data += row(r, num("A" + n, n) + num("B" + n, "0.125") + num("C" + n, "-7"));
    }
    return data;
}

void writeXlsx(const fs::path& path, int rows) {
    writeWorkbook(path, {{{"Sheet1", numberRows(rows), {}, false}}, {}, false});
}

// Valid rows, then a row whose element is never closed: the reader fails only at the end.
void writeXlsxFailingLate(const fs::path& path, int rows) {
    writeWorkbook(
        path, {{{"Sheet1", numberRows(rows) + "<row r=\"999999\"><c r=\"A999999\">", {}, false}},
               {},
               false});
}

void writeCsv(const fs::path& path, int rows) {
    std::ofstream out(path, std::ios::binary);
    for (int r = 1; r <= rows; ++r) out << r << ",0.125,some text\n";
}

// Valid rows, then a cell longer than a sheet cell may be: both reading passes fail at the end.
void writeCsvFailingLate(const fs::path& path, int rows) {
    writeCsv(path, rows);
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(40'000, 'x') << "\n";
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct PooledConverter {
    const char* what;
    const char* extension;
    void (*write)(const fs::path&, int rows);
    void (*writeFailingLate)(const fs::path&, int rows);
    std::string failingFast;  // the bytes of an input that fails at once
    bool (*run)(const Folders&, std::size_t jobs, RunHost&);
};

bool runXlsxToCsv(const Folders& folders, std::size_t jobs, RunHost& host) {
    XlsxToCsvOptions options;
    options.sourceFolder = folders.source;
    options.saveFolder = folders.save;
    options.encoding = "utf-8";
    options.jobs = jobs;
    return runXlsxToCsv(options, host).complete;
}

bool runCsvToXlsx(const Folders& folders, std::size_t jobs, RunHost& host) {
    CsvToXlsxOptions options;
    options.sourceFolder = folders.source;
    options.saveFolder = folders.save;
    options.encoding = kDetectEncoding;
    options.delimiterChoice = kDelimiterComma;
    options.jobs = jobs;
    return runCsvToXlsx(options, host).complete;
}

const PooledConverter kXlsxToCsv{"xlsx2csv",          ".xlsx",     writeXlsx, writeXlsxFailingLate,
                                 "not a zip archive", runXlsxToCsv};
const PooledConverter kCsvToXlsx{
    "csv2xlsx",  ".csv", writeCsv, writeCsvFailingLate, std::string(40'000, 'y') + "\n",
    runCsvToXlsx};

// Every file and folder under `folder` by its path relative to it, files with their bytes.
std::map<std::string, std::string> treeOf(const fs::path& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).generic_string();
        tree[name] = entry.is_regular_file() ? contents(entry.path()) : "<folder>";
    }
    return tree;
}

// Records what the save folder holds when the run's message is shown (a box that may wait for
// the user).
class LookingHost : public RecordingHost {
  public:
    explicit LookingHost(fs::path save) : save_(std::move(save)) {}
    void showMessage(const std::string& title, const std::string& text) override {
        for (const auto& [name, bytes] : treeOf(save_)) saveFolderSeen.push_back(name);
        RecordingHost::showMessage(title, text);
    }
    std::vector<std::string> saveFolderSeen;  // the names under the save folder

  private:
    fs::path save_;
};

class PooledRun : public ::testing::TestWithParam<const PooledConverter*> {
  protected:
    // The path of an input of the converter's kind under the source folder.
    static fs::path input(const Folders& folders, const std::string& stem) {
        const fs::path path = folders.source / (stem + GetParam()->extension);
        fs::create_directories(path.parent_path());
        return path;
    }

    // A big first file finishes after the small ones behind it, which wait for its turn.
    static void writeMixedFolder(const Folders& folders) {
        const PooledConverter& c = *GetParam();
        c.write(input(folders, "a"), 20'000);
        for (int i = 1; i <= 9; ++i) c.write(input(folders, "sub/deeper/f" + std::to_string(i)), i);
        c.write(input(folders, "z"), 3);
    }
};

TEST_P(PooledRun, FourAtOnceWriteTheSameNamesAndBytesAsOneAtATime) {
    const PooledConverter& c = *GetParam();
    Folders one, four;
    for (const Folders* folders : {&one, &four}) writeMixedFolder(*folders);
    if (&c == &kXlsxToCsv) {
        // Collisions: "a.xlsx.xlsx" also writes a_Sheet1.csv, which the run names
        // a_Sheet1_2.csv after the big a.xlsx's, however late that one finishes.
        for (const Folders* folders : {&one, &four}) writeXlsx(input(*folders, "a.xlsx"), 2);
    }
    RecordingHost oneHost, fourHost;
    ASSERT_TRUE(c.run(one, 1, oneHost));
    ASSERT_TRUE(c.run(four, 4, fourHost));
    const auto expected = treeOf(one.save);
    EXPECT_EQ(treeOf(four.save), expected);
    if (&c == &kXlsxToCsv) {
        ASSERT_EQ(expected.count("a_Sheet1_2.csv"), 1u);
        EXPECT_GT(expected.at("a_Sheet1.csv").size(), expected.at("a_Sheet1_2.csv").size());
    }
}

TEST_P(PooledRun, StatusLineAndNoticesFollowTheListOrder) {
    const PooledConverter& c = *GetParam();
    Folders folders;
    writeMixedFolder(folders);
    RecordingHost one, four;
    ASSERT_TRUE(c.run(folders, 1, one));
    fs::remove_all(folders.save);
    fs::create_directories(folders.save);
    ASSERT_TRUE(c.run(folders, 4, four));
    ASSERT_EQ(four.statuses.size(), 12u);  // 11 files, then the end message
    four.statuses.pop_back();
    one.statuses.pop_back();
    EXPECT_EQ(four.statuses, one.statuses);
    EXPECT_EQ(four.notices, one.notices);
    EXPECT_TRUE(four.messages.empty());
    EXPECT_EQ(four.notices.front().rfind("started 0/11 ", 0), 0u) << four.notices.front();
}

TEST_P(PooledRun, TheFirstFailureInListOrderEndsTheRunAndLeavesNothingOfTheFilesAfterIt) {
    const PooledConverter& c = *GetParam();
    Folders folders;
    // The first file fails slowly, the second at once; the ones after them convert quickly.
    c.writeFailingLate(input(folders, "a_slow"), 30'000);
    writeBytes(input(folders, "b_fast"), c.failingFast);
    for (int i = 1; i <= 8; ++i) c.write(input(folders, "later/sub/f" + std::to_string(i)), 5);
    LookingHost host(folders.save);
    EXPECT_FALSE(c.run(folders, 4, host));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(messageText(host.messages[0]).find("a_slow"), std::string::npos) << host.messages[0];
    EXPECT_EQ(host.statuses.back(), files::utf8FromPath(input(folders, "a_slow")));
    ASSERT_EQ(host.notices.size(), 2u);
    EXPECT_EQ(host.notices[1].rfind("finished 0 failed", 0), 0u) << host.notices[1];
    // No output, no temporary, no folder made for the later files, already when the message
    // is shown.
    EXPECT_EQ(host.saveFolderSeen, std::vector<std::string>{});
    EXPECT_EQ(treeOf(folders.save), (std::map<std::string, std::string>{}));
}

INSTANTIATE_TEST_SUITE_P(Table, PooledRun, ::testing::Values(&kXlsxToCsv, &kCsvToXlsx),
                         [](const auto& param) { return std::string(param.param->what); });

}  // namespace
}  // namespace tabulon
