// A large sheet converted on several threads writes the bytes that one thread writes, in every
// encoding and cell choice, and a sheet damaged after many pieces of it ends with the same
// message and no file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "run_failure.h"
#include "sheet_to_csv.h"
#include "xlsx_fixture.h"

namespace tabulon {
namespace {

using testdoubles::boolean;
using testdoubles::FixtureWorkbook;
using testdoubles::Folders;
using testdoubles::inlineText;
using testdoubles::num;
using testdoubles::row;
using testdoubles::shared;

// Rows of every value form, about 5 MB of sheet XML: parts from 4 MB are read in pieces on
// several threads, 1 MiB apart.
constexpr int kRows = 36000;

// Both ends are included. Row 7, for instance, gets 7.25 in A7, 40007 in B7, shared string 3 in C7
// and, because 7 divides by 7, a text with a comma, quotes and a line break in D7, which a CSV has
// to quote.
std::string sheetRows(int from, int to) {
    std::string data;
    for (int r = from; r <= to; ++r) {
        const std::string n = std::to_string(r);
        // r % 4 must stay within the four shared strings that bookOf lists; index 3 is the empty
        // one.
        data += row(r, num("A" + n, n + ".25") + num("B" + n, std::to_string(40000 + r % 900), 2) +
                           shared("C" + n, r % 4) +
                           inlineText("D" + n, "t" + n + (r % 7 == 0 ? ", \"q\"\n中" : "")) +
                           boolean("E" + n, r % 2 == 0) + num("F" + n, "1E-7"));
    }
    return data;
}

// The range is given as A1:F36000 whatever rows are passed in, so the tests with a special row put
// it in place of an ordinary one and still end at kRows.
FixtureWorkbook bookOf(std::string sheetData) {
    return {{{"Data", std::move(sheetData), "A1:F" + std::to_string(kRows)}},
            {"s0", "逗号,", "引号\"", ""}};
}

// Binary mode keeps line ends and byte order marks as they were written, since the tests compare
// bytes.
std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Written {
    std::optional<std::string> bytes;  // none when no file was left
    std::string failure;               // the box's text, when the sheet failed
};

// Only a RunFailure becomes a result; another exception leaves this function and fails the test.
Written convert(const std::filesystem::path& workbook, const std::filesystem::path& output,
                const std::string& encoding, const std::vector<std::string>* areas,
                std::size_t threads) {
    Written written;
    try {
        xlsx::Workbook book(workbook);
        const std::string name = "book.xlsx";
        // Writing and committing are two steps. A failure while writing jumps past the commit.
        output::FinishedOutput file = writeSheetCsv(
            {book, 0, name, output, encoding, areas, DateSystem::Excel1900, nullptr, threads});
        commitSheetCsv(file, output);
    } catch (const RunFailure& e) {
        written.failure = e.text();
    }
    // Looked up after success and failure alike, so a file left behind by a failed conversion
    // shows up in bytes.
    if (std::filesystem::exists(output)) written.bytes = bytesOf(output);
    return written;
}

struct ThreadsCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::string encoding;
    std::vector<std::string> areas;  // empty: the used range
};

class SheetOnThreads : public ::testing::TestWithParam<ThreadsCase> {};

TEST_P(SheetOnThreads, WritesTheBytesOfOneThread) {
    const ThreadsCase& c = GetParam();
    // A null pointer asks for the used range, which the table writes as an empty list.
    const std::vector<std::string>* areas = c.areas.empty() ? nullptr : &c.areas;
    Folders folders;
    const auto book = folders.source / "book.xlsx";
    testdoubles::writeWorkbook(book, bookOf(sheetRows(1, kRows)));
    // The run on one thread is the reference; both runs read the same workbook and differ only in
    // thread count and output name.
    const Written one = convert(book, folders.save / "one.csv", c.encoding, areas, 1);
    const Written four = convert(book, folders.save / "four.csv", c.encoding, areas, 4);
    // Without this check two failed conversions would pass as equal, having no bytes on either
    // side.
    ASSERT_TRUE(one.bytes.has_value()) << one.failure;
    EXPECT_FALSE(one.bytes->empty());
    EXPECT_EQ(four.failure, one.failure);
    // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of CSV.
    EXPECT_TRUE(four.bytes == one.bytes);
}

// The areas in RangesAcrossPieces overlap and are not in sheet order. WholeRowsToTheEnd asks for
// rows up to 36010, ten past the last one.
INSTANTIATE_TEST_SUITE_P(
    Choices, SheetOnThreads,
    ::testing::Values(ThreadsCase{"UsedRangeUtf8", "utf-8", {}},
                      ThreadsCase{"UsedRangeGb18030", "gb18030", {}},
                      ThreadsCase{"UsedRangeUtf8Sig", "utf-8-sig", {}},
                      ThreadsCase{"Utf16", "utf-16", {}},
                      ThreadsCase{"RangesAcrossPieces", "utf-8", {"B2:D30000", "C", "2:3", "F1"}},
                      ThreadsCase{"WholeRowsToTheEnd", "gbk", {"35990:36010"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(DamagedSheetOnThreads, ADamagedSheetAfterManyPiecesEndsAsOnOneThreadWithoutAFile) {
    Folders folders;
    // A tag broken after about 4 MB of rows.
    const auto book = folders.source / "book.xlsx";
    // Row 30001 is closed by the wrong tag and the rows after it are well formed, so that tag
    // alone has to cause the failure.
    testdoubles::writeWorkbook(
        book, bookOf(sheetRows(1, 30000) + "<row r=\"30001\"><c><v>1</v></c></rw>" +
                     sheetRows(30002, kRows)));
    const Written one = convert(book, folders.save / "one.csv", "utf-8", nullptr, 1);
    const Written four = convert(book, folders.save / "four.csv", "utf-8", nullptr, 4);
    EXPECT_NE(one.failure.find("工作簿已损坏"), std::string::npos) << one.failure;
    EXPECT_EQ(four.failure, one.failure);
    EXPECT_FALSE(one.bytes.has_value());
    EXPECT_FALSE(four.bytes.has_value());
    // The folder must be wholly empty, which also rules out a partly written file under some other
    // name.
    EXPECT_TRUE(std::filesystem::is_empty(folders.save));
}

TEST(DamagedSheetOnThreads, ACharacterTheEncodingLacksIsNamedAsOnOneThread) {
    Folders folders;
    const auto book = folders.source / "book.xlsx";
    // GBK has no code for this emoji. It stands in row 33001, several pieces into the sheet, so
    // the cell named shows that rows are still numbered from the sheet's start.
    testdoubles::writeWorkbook(book,
                               bookOf(sheetRows(1, 33000) + row(33001, inlineText("A33001", "😀")) +
                                      sheetRows(33002, kRows)));
    const Written one = convert(book, folders.save / "one.csv", "gbk", nullptr, 1);
    const Written four = convert(book, folders.save / "four.csv", "gbk", nullptr, 4);
    EXPECT_NE(one.failure.find("单元格：A33001"), std::string::npos) << one.failure;
    EXPECT_EQ(four.failure, one.failure);
    EXPECT_TRUE(std::filesystem::is_empty(folders.save));
}

}  // namespace
}  // namespace tabulon
