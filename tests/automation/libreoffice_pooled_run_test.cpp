// XLS to XLSX on several real LibreOffice offices at once: the same outputs and counts as one
// office, the skip question and the first failure in list order, nothing of later files left,
// and no office left running after the run.

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "file_contents.h"
#include "installed_office.h"
#include "libreoffice_backend.h"
#include "path_text.h"
#include "recording_host.h"
#include "run_common.h"
#include "tiny_workbook.h"
#include "xls_to_xlsx.h"
#include "zip_entry.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using testdoubles::contents;
using testdoubles::RecordingHost;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// Nine workbooks in three folders, listed a.xls ... i.xls within each.
const std::vector<std::string> kInputs = {"a.xls",   "b.xls",   "c.xls",   "m/d.xls", "m/e.xls",
                                          "m/f.xls", "z/g.xls", "z/h.xls", "z/i.xls"};

class PooledOffices : public ::testing::Test {
  public:
    void SetUp() override {
        if (!testdoubles::officeInstalled()) GTEST_SKIP() << "LibreOffice is not installed";
        root = testdoubles::freshTestFolder("lo-pooled");
        for (const std::string& input : kInputs) {
            fs::create_directories((root / "src" / input).parent_path());
            std::ofstream(root / "src" / input, std::ios::binary)
                << testdoubles::excel21Worksheet(input, 1);
        }
        // The office helper behind a script that notes each office it starts.
        helper = root / "office";
        std::ofstream(helper) << "#!/bin/sh\necho \"$2\" >> \"$0.starts\"\nexec '"
                              << TABULON_OFFICE_HELPER << "' \"$@\"\n";
        fs::permissions(helper, fs::perms::owner_all);
    }
    void TearDown() override {
        if (!root.empty()) fs::remove_all(root);
    }

    RunOutcome run(const std::string& save, std::size_t jobs, RecordingHost& host) {
        fs::create_directories(root / save);
        auto backend = automation::makeLibreOfficeBackend({files::utf8FromPath(helper)});
        return runXlsToXlsx(
            {files::utf8FromPath(root / "src"), files::utf8FromPath(root / save), {}, jobs}, host,
            *backend);
    }

    // Every file under the save folder, by relative path, with its first sheet's text.
    std::map<std::string, std::string> saved(const std::string& save) const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root / save))
            if (entry.is_regular_file())
                files[entry.path().lexically_relative(root / save).generic_string()] =
                    testdoubles::readZipEntry(files::utf8FromPath(entry.path()),
                                              "xl/sharedStrings.xml")
                        .value_or("<no workbook>");
        return files;
    }

    int officesStarted() const {
        std::string starts = contents(root / "office.starts");
        return static_cast<int>(std::count(starts.begin(), starts.end(), '\n'));
    }

    void breakInput(const std::string& input) {
        std::ofstream(root / "src" / input, std::ios::binary | std::ios::trunc) << "no workbook";
    }

    fs::path root;
    fs::path helper;
};

TEST_F(PooledOffices, ThreeOfficesWriteWhatOneWritesWithTheSameCounts) {
    RecordingHost one, three;
    RunOutcome alone = run("one", 1, one);
    ASSERT_EQ(officesStarted(), 1);
    RunOutcome pooled = run("three", 3, three);
    EXPECT_EQ(officesStarted(), 1 + 3);
    EXPECT_TRUE(alone.complete);
    EXPECT_TRUE(pooled.complete);
    EXPECT_EQ(alone.converted, 9);
    EXPECT_EQ(pooled.converted, 9);
    EXPECT_EQ(saved("one").size(), 9u);
    EXPECT_EQ(saved("one"), saved("three"));
    EXPECT_THAT(saved("three")["m/e.xlsx"], ::testing::HasSubstr(">m/e.xls<"));
    // The status line and the file notices in list order, as one office shows them.
    EXPECT_EQ(three.notices.size(), one.notices.size());
    for (std::size_t i = 0; i < one.notices.size(); ++i)
        EXPECT_EQ(three.notices[i].substr(0, 12), one.notices[i].substr(0, 12)) << i;
    ASSERT_EQ(three.statuses.size(), 10u);
    for (std::size_t i = 0; i < kInputs.size(); ++i)
        EXPECT_EQ(fs::path(three.statuses[i]), root / "src" / kInputs[i]);
}

// The second unreadable file's "no" ends the run there; the files after it, converted ahead
// by the other offices, leave nothing behind.
TEST_F(PooledOffices, TheSkipQuestionsComeInListOrderAndANoEndsTheRunThere) {
    breakInput("b.xls");
    breakInput("m/e.xls");
    RecordingHost host;
    host.answers = {true, false};
    RunOutcome result = run("save", 3, host);
    EXPECT_EQ(officesStarted(), 3);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.converted, 3);
    EXPECT_EQ(host.questions.size(), 2u);
    EXPECT_EQ(fs::path(host.statuses.back()), root / "src" / "m/e.xls");
    std::set<std::string> names;
    for (const auto& [name, text] : saved("save")) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"a.xlsx", "c.xlsx", "m/d.xlsx"}));
    EXPECT_FALSE(fs::exists(root / "save" / "z"));
}

TEST_F(PooledOffices, TheFirstFailureInListOrderEndsTheRunAndLeavesNothingOfLaterFiles) {
    fs::create_directories(root / "save" / "m" / "e.xlsx" / "in-the-way");
    RecordingHost host;
    host.answers = {true};
    RunOutcome result = run("save", 3, host);
    EXPECT_EQ(officesStarted(), 3);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.converted, 4);
    EXPECT_TRUE(host.questions.empty());
    EXPECT_THAT(host.messages,
                ElementsAre(StartsWith(std::string(kErrTitle) + "|" + kXlsToXlsxSaveFailed +
                                       "\ncannot write " +
                                       files::utf8FromPath(root / "save" / "m" / "e.xlsx"))));
    std::set<std::string> names;
    for (const auto& [name, text] : saved("save")) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"a.xlsx", "b.xlsx", "c.xlsx", "m/d.xlsx"}));
    EXPECT_FALSE(fs::exists(root / "save" / "z"));
}

// Every office of a run starts at once, before any of them has a file: here each helper waits
// (10 s at most, then gives up as an office that does not start) until all three have been
// started, so a run that started one office before the others would end without converting.
TEST_F(PooledOffices, TheOfficesOfARunStartAtOnce) {
    std::ofstream(helper, std::ios::trunc)
        << "#!/bin/sh\necho \"$2\" >> \"$0.starts\"\ntries=0\n"
        << "while [ \"$(wc -l < \"$0.starts\")\" -lt 3 ]; do\n"
        << "  tries=$((tries + 1)); [ $tries -le 200 ] || exit 1; sleep 0.05\ndone\n"
        << "exec '" << TABULON_OFFICE_HELPER << "' \"$@\"\n";
    RecordingHost host;
    RunOutcome result = run("save", 3, host);
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 9);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(officesStarted(), 3);
}

// Offices that cannot start end the run before its first file, as one office does: the one
// message, the status line untouched, nothing saved.
TEST_F(PooledOffices, OfficesThatCannotStartEndTheRunBeforeItsFirstFile) {
    helper = root / "no-such-helper";
    RecordingHost host;
    RunOutcome result = run("save", 3, host);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.converted, 0);
    EXPECT_THAT(host.messages,
                ElementsAre(StartsWith(std::string(kErrTitle) + "|" + kApplicationMissing)));
    EXPECT_TRUE(host.statuses.empty());
    EXPECT_TRUE(fs::is_empty(root / "save"));
}

}  // namespace
}  // namespace tabulon
