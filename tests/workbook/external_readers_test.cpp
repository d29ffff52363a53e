// The workbooks read back by other programs: openpyxl (Debian's python3-openpyxl) and
// LibreOffice (headless, converting to CSV with a profile of its own).
#ifndef _WIN32

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "text_sheet_writer.h"

namespace tabulon::workbook {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

// Each field is quoted and its inner quotes doubled, so commas, quotes and line breaks stay inside
// the field: quote " inside is written as "quote "" inside". A row without cells becomes a bare
// CRLF. Binary mode keeps these bytes as they are.
void writeCsv(const fs::path& path, const Rows& rows) {
    std::ofstream out(path, std::ios::binary);
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) out << ',';
            out << '"';
            for (char c : row[i]) out << (c == '"' ? "\"\"" : std::string(1, c));
            out << '"';
        }
        out << "\r\n";
    }
}

void writeWorkbook(const fs::path& path, const Rows& rows) {
    TextSheetWriter writer(path, "数据");
    for (const auto& row : rows) {
        // The views borrow from rows, which outlives both the call and the writer.
        std::vector<std::string_view> cells(row.begin(), row.end());
        writer.appendRow(cells);
    }
    writer.save();
}

// Texts a spreadsheet program must keep exactly, then enough rows for several deflate blocks.
Rows sampleRows(bool withControlCharacters) {
    Rows rows = {{"0123", "1e5", "=SUM(A1)", "TRUE"},
                 {},
                 {"", "中文，逗号", " lead and trail ", "quote \" inside"},
                 {"_x0041_ stays", "<&>", "line\nbreak", "x"}};
    // The row is pushed before the numbered ones, so it always has index 4 when present.
    if (withControlCharacters) rows.push_back({"ctrl\x01\x1F", "cr\r\nlf", "tab\tin"});
    for (int i = 0; i < 30'000; ++i) {
        // For i = 3 the row is "3", "名称21", "a,b", "" and "end"; the comma and the empty cell are
        // there to reveal shifted columns.
        rows.push_back({std::to_string(i), "名称" + std::to_string(i * 7), "a,b", "", "end"});
    }
    return rows;
}

class ExternalReaders : public ::testing::Test {
  protected:
    void SetUp() override {
        // Named by the process too: two suites running at once on one machine keep apart.
        dir_ = fs::temp_directory_path() /
               ("tabulon_readers_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static int run(const std::string& command) { return std::system(command.c_str()); }
    // Builds only the command line; run() executes it, and the tests take exit status 0 as equal
    // rows. The paths stand in single quotes, so spaces are fine but a single quote in a path
    // would end the argument early.
    static std::string sameRows(const std::string& kind, const fs::path& actual,
                                const fs::path& expected) {
        return "/usr/bin/python3 '" TABULON_WORKBOOK_TEST_SCRIPTS "/same_rows.py' " + kind + " '" +
               actual.string() + "' '" + expected.string() + "'";
    }
    fs::path dir_;
};

TEST_F(ExternalReaders, OpenpyxlReadsEveryTextBack) {
    const Rows rows = sampleRows(true);
    writeWorkbook(dir_ / "book.xlsx", rows);
    writeCsv(dir_ / "expected.csv", rows);
    EXPECT_EQ(run(sameRows("xlsx", dir_ / "book.xlsx", dir_ / "expected.csv")), 0);
}

TEST_F(ExternalReaders, LibreOfficeOpensItAndWritesTheSameCsv) {
    // LibreOffice's CSV export writes control characters and CR as it sees fit: left out here.
    const Rows rows = sampleRows(false);
    writeWorkbook(dir_ / "book.xlsx", rows);
    writeCsv(dir_ / "expected.csv", rows);
    // The profile inside dir_ keeps this run apart from a user's own LibreOffice settings and from
    // an instance already open. In the filter options 44 and 34 are the character codes of the
    // comma and the double quote, and 76 selects UTF-8.
    const std::string command = "soffice '-env:UserInstallation=file://" + dir_.string() +
                                "/profile' --headless --convert-to "
                                "'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" +
                                (dir_ / "out").string() + "' '" + (dir_ / "book.xlsx").string() +
                                "' > /dev/null 2>&1";
    ASSERT_EQ(run(command), 0);
    // The exit status alone does not prove that a CSV was written, so the file is looked for
    // before the comparison.
    ASSERT_TRUE(fs::exists(dir_ / "out" / "book.csv"));
    EXPECT_EQ(run(sameRows("csv", dir_ / "out" / "book.csv", dir_ / "expected.csv")), 0);
}

}  // namespace
}  // namespace tabulon::workbook

#endif
