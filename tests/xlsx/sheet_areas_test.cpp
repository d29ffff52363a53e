// Areas of a sheet: explicit rectangles, whole columns and rows, blocks, and the passes the
// reader needs when the recorded dimension is wrong or rows come out of order.
#include <gtest/gtest.h>

#include <cstring>

#include "base/memory_source.h"
#include "sheet/sheet_stream.h"
#include "workbook_fixture.h"

namespace tabulon::xlsx::testing {
namespace {

// Values: A1=1, C1=3, B2='b', rows 4 and 5 empty of values, C6=6.
const std::string sheet = worksheet(
    R"(<row r="1"><c r="A1"><v>1</v></c><c r="C1"><v>3</v></c></row><row r="2"><c r="B2" t="inlineStr"><is><t>b</t></is></c></row>)"
    R"(<row r="4"><c r="A4" s="1"/></row><row r="6"><c r="C6"><v>6</v></c></row>)");

// The expected text has the form render() gives: a start line with the columns, then one line per
// row, blank rows included.
struct AreaCase {
    const char* name;
    Area area;
    std::string expected;
};

class Areas : public ::testing::TestWithParam<AreaCase> {};

// Opens a fresh workbook for each area, so no case can lean on a used range found by an earlier
// one.
TEST_P(Areas, GiveTheirRows) {
    Workbook book(writeTempZip(workbookParts(sheet)));
    EXPECT_EQ(render(book, 0, GetParam().area), GetParam().expected);
}

// Rows come first and columns second: {{5, 7}, {3, 4}} is C5 to D7, where only C6 holds a value,
// hence "6:#6|" between two blank rows. A span left as nullopt is filled from the used range, here
// rows 1-6 and columns 1-3. That is why column 5 alone still yields six blank rows.
const AreaCase area_cases[] = {
    {"UsedRange", Area::usedRange(), "start:1-3\n1:#1||#3\n2:|'b|\n3:||\n4:||\n5:||\n6:||#6\n"},
    {"SingleCell", Area::of({{2, 2}, {2, 2}}), "start:2-2\n2:'b\n"},
    {"RectBeyondTheCells", Area::of({{5, 7}, {3, 4}}), "start:3-4\n5:|\n6:#6|\n7:|\n"},
    {"WholeColumnsTakeUsedRows", Area{std::nullopt, Span{2, 3}},
     "start:2-3\n1:|#3\n2:'b|\n3:|\n4:|\n5:|\n6:|#6\n"},
    {"WholeColumnOutsideValuesStillSpansUsedRows", Area{std::nullopt, Span{5, 5}},
     "start:5-5\n1:\n2:\n3:\n4:\n5:\n6:\n"},
    {"WholeRowsTakeUsedColumns", Area{Span{2, 3}, std::nullopt}, "start:1-3\n2:|'b|\n3:||\n"},
    {"ReversedSpansAreOrdered", Area::of({{2, 1}, {3, 1}}), "start:1-3\n1:#1||#3\n2:|'b|\n"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, Areas, ::testing::ValuesIn(area_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The sheet records no dimension, so the range has to come from its cells. A4 has a style but no
// value and does not count; C6 sets the last row.
TEST(Areas, UsedRangeIsMeasured) {
    Workbook book(writeTempZip(workbookParts(sheet)));
    // The parentheses around CellRect are needed: the preprocessor does not group by braces and
    // would split the macro's arguments at the commas inside.
    EXPECT_EQ(book.usedRange(0), (CellRect{{1, 6}, {1, 3}}));
    // Measured once; later areas use what the measure found.
    EXPECT_EQ(render(book, 0, Area{Span{6, 6}, std::nullopt}), "start:1-3\n6:||#6\n");
}

// With the columns left open and no values to take them from, the area is empty even though rows 1
// and 2 are named. A rectangle fixes both spans, so it yields its rows with one blank cell each,
// which render() writes as "1:" without a bar.
TEST(Areas, EmptySheetGivesNoRowsForUsedSpansButBlanksForRects) {
    Workbook book(writeTempZip(workbookParts(worksheet(""))));
    EXPECT_TRUE(book.usedRange(0).empty());
    EXPECT_EQ(render(book, 0, Area{Span{1, 2}, std::nullopt}), "start:0-0\n");
    EXPECT_EQ(render(book, 0, Area::of({{1, 2}, {1, 1}})), "start:1-1\n1:\n2:\n");
}

// The corners C2 and b1 are the lower right and the upper left of B1:C2 once each span is put in
// order. Rows and cells of a block are indexed from its own corner, so cells[1] in row(0) is C1.
// The cells are looked at after readBlock() has returned, so their texts must not depend on the
// read still running.
TEST(Blocks, OwnTheirTextsAndAcceptCornersInAnyOrder) {
    Workbook book(writeTempZip(workbookParts(sheet)));
    const CellBlock block = book.readBlock(0, *parseCellRef("C2"), *parseCellRef("b1"));
    EXPECT_EQ(block.rect(), (CellRect{{1, 2}, {2, 3}}));
    // Fatal on failure, because the lines below index both rows.
    ASSERT_EQ(block.rowCount(), 2u);
    EXPECT_EQ(block.row(0).number, 1u);
    EXPECT_EQ(renderCell(block.row(0).cells[1]), "#3");
    EXPECT_EQ(renderCell(block.row(1).cells[0]), "'b");
    EXPECT_TRUE(block.row(1).cells[1].isEmpty());
}

// Keeps the rows of the latest start only, but counts cells over the whole read, so a test can see
// both the final result and the work thrown away on the way to it.
struct Recorder final : RowSink {
    int starts = 0;
    std::uint64_t cells = 0;  // delivered over all starts
    std::string out;
    void start(Span) override {
        ++starts;
        // A new start delivers the area again from its first row; without this, rows from an
        // abandoned attempt would stay in front of the real ones.
        out.clear();
    }
    void row(const Row& row) override {
        cells += row.cells.size();
        out += std::to_string(row.number) + ":";
        // The semicolon follows each cell, the last one too, so one blank cell shows as "3:;" and
        // differs from a row without cells.
        for (const auto& c : row.cells) out += renderCell(c) + ";";
        out += "\n";
    }
};

// Passes count how often the sheet is opened, starts how often delivery begins. They differ when a
// pass only measures: NoDimensionMeasuresFirst has two passes and one start.
struct StreamRun {
    int passes = 0;
    int starts = 0;
    std::uint64_t cells = 0;
    std::string out;
};

// Runs a SheetStream on XML held in memory, without zip file or Workbook. The stream calls the
// lambda whenever it needs the sheet from the beginning, so counting those calls counts the
// passes.
StreamRun runStream(const std::string& xml, const Area& area, std::size_t budget = 32u << 20) {
    SharedStrings strings;
    Styles styles;
    // New and empty for each run, so the pass counts do not depend on runs before it.
    std::optional<SheetFacts> facts;
    StreamRun run;
    SheetStream stream(
        [&] {
            ++run.passes;
            return std::make_unique<WorksheetScanner>(std::make_unique<MemorySource>(xml), strings,
                                                      styles);
        },
        facts, budget);
    Recorder recorder;
    stream.read(area, recorder);
    run.starts = recorder.starts;
    run.cells = recorder.cells;
    run.out = recorder.out;
    return run;
}

// Writes one row per number, in the order given, with that number as the value of column A.
// Passing the numbers unsorted is how a test gets rows out of order.
std::string rowsXml(const std::vector<int>& numbers) {
    std::string out;
    for (int n : numbers)
        out += "<row r=\"" + std::to_string(n) + "\"><c r=\"A" + std::to_string(n) + "\"><v>" +
               std::to_string(n) + "</v></c></row>";
    return out;
}

TEST(Passes, ExactDimensionNeedsOnePass) {
    const auto run =
        runStream(worksheet(rowsXml({1, 2}), R"(<dimension ref="A1:A2"/>)"), Area::usedRange());
    EXPECT_EQ(run.passes, 1);
    EXPECT_EQ(run.starts, 1);
    EXPECT_EQ(run.out, "1:#1;\n2:#2;\n");
}

// The dimension claims a column B that holds nothing. The first start goes by that claim, the
// second by the real width, and only the rows of the second remain in the recorder.
TEST(Passes, WrongDimensionStartsOver) {
    const auto run =
        runStream(worksheet(rowsXml({1, 2}), R"(<dimension ref="A1:B2"/>)"), Area::usedRange());
    EXPECT_EQ(run.passes, 2);
    EXPECT_EQ(run.starts, 2);
    EXPECT_EQ(run.out, "1:#1;\n2:#2;\n");
}

TEST(Passes, WideExactDimensionNeedsOnePass) {
    // Two rows of 2,000 values (A to BXX): a sheet read twice would take twice its time.
    std::string data;
    for (int r = 1; r <= 2; ++r) {
        data += "<row r=\"" + std::to_string(r) + "\">";
        // The cells carry no reference and take their columns by position, 1 to 2000.
        for (int c = 0; c < 2000; ++c) data += "<c><v>" + std::to_string(c) + "</v></c>";
        data += "</row>";
    }
    const auto run = runStream(worksheet(data, R"(<dimension ref="A1:BXX2"/>)"), Area::usedRange());
    EXPECT_EQ(run.passes, 1);
    EXPECT_EQ(run.starts, 1);
    // Two rows of 2,000 cells: nothing was padded and nothing delivered twice.
    EXPECT_EQ(run.cells, 4000u);
}

TEST(Passes, DimensionFarWiderThanTheValuesIsGivenUpEarly) {
    // A1 and A200 under a dimension of every column: the guess pads the blank rows between
    // them to 16,384 cells until its allowance is spent, then the sheet is measured.
    const auto run = runStream(worksheet(rowsXml({1, 200}), R"(<dimension ref="A1:XFD200"/>)"),
                               Area::usedRange());
    std::string expected = "1:#1;\n";
    for (int r = 2; r < 200; ++r) expected += std::to_string(r) + ":;\n";
    expected += "200:#200;\n";
    // Giving up the guess costs no third pass.
    EXPECT_EQ(run.passes, 2);
    EXPECT_EQ(run.out, expected);
    // The count includes the abandoned attempt. The final delivery adds 200 cells, which the
    // margin of 1000 covers; padding all 200 rows to 16,384 cells would come to 3,276,800.
    EXPECT_LT(run.cells, SheetStream::padding_allowance + 1000);
}

TEST(Passes, NoDimensionMeasuresFirst) {
    const auto run = runStream(worksheet(rowsXml({1, 2})), Area::usedRange());
    EXPECT_EQ(run.passes, 2);
    EXPECT_EQ(run.starts, 1);
}

// The columns are given and only the rows are open. Delivery can begin at the first row with a
// value, fill the gap of rows 3 and 4 and stop after row 5, with no measuring beforehand.
TEST(Passes, WholeColumnsNeedOnePass) {
    const auto run = runStream(worksheet(rowsXml({2, 5})), Area{std::nullopt, Span{1, 1}});
    EXPECT_EQ(run.passes, 1);
    EXPECT_EQ(run.out, "2:#2;\n3:;\n4:;\n5:#5;\n");
}

// The rows stand in the sheet from 40 down to 1 and must come out ascending. With a budget of 300
// they cannot all be held at once, so the sheet is read again for each slice.
TEST(Passes, RowsOutOfOrderReadInBoundedSlices) {
    std::vector<int> numbers;
    for (int i = 40; i >= 1; --i) numbers.push_back(i);
    std::string expected;
    for (int i = 1; i <= 40; ++i) expected += std::to_string(i) + ":#" + std::to_string(i) + ";\n";
    const auto run = runStream(worksheet(rowsXml(numbers)), Area::of({{1, 40}, {1, 1}}), 300);
    EXPECT_EQ(run.out, expected);
    EXPECT_GT(run.passes, 3);  // the budget holds only a few rows per slice
}

// Both elements say r="1" and form one row. The second also names A1 without a value, and that
// must not wipe out the 1 already read.
TEST(Passes, DuplicateRowElementsMerge) {
    const auto run = runStream(
        worksheet(
            R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="1"><c r="B1"><v>2</v></c><c r="A1"/></row>)"),
        Area::of({{1, 1}, {1, 2}}));
    EXPECT_EQ(run.out, "1:#1;#2;\n");
}

}  // namespace
}  // namespace tabulon::xlsx::testing
