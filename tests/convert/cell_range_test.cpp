#include "cell_range.h"

#include <gtest/gtest.h>

#include <ostream>

#include "messages.h"

namespace tabulon {

void PrintTo(const CellRect& r, std::ostream* os) {
    *os << "rows " << r.rows.first << "-" << r.rows.last << " columns " << r.cols.first << "-"
        << r.cols.last;
}

namespace {

using Strings = std::vector<std::string>;

struct SplitCase {
    const char* entry;
    Strings areas;
};

class SplitEntry : public testing::TestWithParam<SplitCase> {};

// The number of pieces is the number of commas plus one, counted after full-width commas are
// replaced. An empty entry therefore gives one empty piece and not an empty list.
TEST_P(SplitEntry, TrimsReplacesFullWidthSeparatorsAndCutsAtCommas) {
    EXPECT_EQ(splitCellRangeText(GetParam().entry), GetParam().areas);
}

// Only the ends of the whole entry are trimmed: " A1 : C3 " keeps its inner blanks, and the second
// piece of "A1, B2" stays " B2". The parser tolerates such blanks later.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitEntry,
    testing::Values(SplitCase{"", {""}}, SplitCase{"   ", {""}},
                    SplitCase{"E3,D7,F2:G5", {"E3", "D7", "F2:G5"}},
                    SplitCase{" A1 : C3 ", {"A1 : C3"}},
                    // Pieces are neither trimmed nor dropped.
                    SplitCase{"A1, B2", {"A1", " B2"}}, SplitCase{"A1,", {"A1", ""}},
                    SplitCase{",,", {"", "", ""}}, SplitCase{"A1：C3，E5", {"A1:C3", "E5"}},
                    // Ideographic space, tab and line ends are white space at both ends.
                    SplitCase{"\u3000\tB2\r\n", {"B2"}},
                    // A zero-width space is no white space.
                    SplitCase{"\u200bB2", {"\u200bB2"}}));

// The used range of the sheet the areas are evaluated against: rows 3-9, columns B-F.
constexpr CellRect kUsed{{3, 9}, {2, 6}};

// The rectangle is written as first row, last row, first column, last column, counted from 1 with
// both ends included. "Z1:AA1" is {1, 1, 26, 27}.
struct AreaCase {
    const char* text;
    CellRect rect;
};

class AreaOnSheet : public testing::TestWithParam<AreaCase> {};

TEST_P(AreaOnSheet, NamesItsRectangle) {
    auto rect = areaRect(parseCellArea(GetParam().text), kUsed);
    // areaRect may give no rectangle, so the test has to stop here before the value is read.
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(*rect, GetParam().rect);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AreaOnSheet,
    testing::Values(
        // Blocks of cells, bounds as written.
        AreaCase{"B2", {{2, 2}, {2, 2}}}, AreaCase{"A1:D4", {{1, 4}, {1, 4}}},
        AreaCase{"b2:d4", {{2, 4}, {2, 4}}}, AreaCase{"  b2  :  d4 ", {{2, 4}, {2, 4}}},
        AreaCase{"A1:C3:E5", {{1, 1}, {1, 1}}}, AreaCase{"Z1:AA1", {{1, 1}, {26, 27}}},
        AreaCase{"AZ7:BA7", {{7, 7}, {52, 53}}},
        AreaCase{"XFD1048576", {{1048576, 1048576}, {16384, 16384}}},
        AreaCase{"A$1:B$2", {{1, 2}, {1, 2}}},
        // Row digits of any script.
        AreaCase{"A１:B３", {{1, 3}, {1, 2}}},
        // Reversed bounds name the same rectangle.
        AreaCase{"D4:A1", {{1, 4}, {1, 4}}}, AreaCase{"A4:D1", {{1, 4}, {1, 4}}},
        // Whole columns over the used rows.
        AreaCase{"C", {{3, 9}, {3, 3}}}, AreaCase{"C:E", {{3, 9}, {3, 5}}},
        AreaCase{"e:c", {{3, 9}, {3, 5}}}, AreaCase{"A:XFD", {{3, 9}, {1, 16384}}},
        // Whole rows over the used columns, beyond the stored rows too.
        AreaCase{"2:8", {{2, 8}, {2, 6}}}, AreaCase{"12", {{12, 12}, {2, 6}}},
        AreaCase{"8:2", {{2, 8}, {2, 6}}}, AreaCase{"１:３", {{1, 3}, {2, 6}}},
        AreaCase{"٣", {{3, 3}, {2, 6}}}, AreaCase{"1:1048576", {{1, 1048576}, {2, 6}}}));

struct FaultCase {
    const char* text;
    CellRangeFault fault;
    const char* message;
};

class RejectedArea : public testing::TestWithParam<FaultCase> {};

// Parsing without an exception counts as a failure. The error has to carry the area exactly as
// entered, blanks included, so that a message can quote it.
TEST_P(RejectedArea, GivesItsFaultAndMessage) {
    try {
        parseCellArea(GetParam().text);
        ADD_FAILURE() << "accepted " << GetParam().text;
    } catch (const CellRangeError& e) {
        EXPECT_EQ(e.fault(), GetParam().fault);
        EXPECT_STREQ(e.what(), GetParam().message);
        EXPECT_EQ(e.areaText(), GetParam().text);
    }
}

// Unknown forms and bad column letters share one message, so only the fault code tells them apart.
constexpr auto kBadRef = CellRangeFault::BadReference;
constexpr auto kUnknown = CellRangeFault::UnknownForm;
constexpr auto kLetters = CellRangeFault::BadColumnLetters;

// The form is decided before the bounds are judged: "XFE" alone is a column with bad letters,
// "XFE1" a bad reference, and "A1:C", a cell joined to a column, no known form. The long row of
// nines does not fit in 64 bits and has to be refused, not wrapped round to some valid row.
INSTANTIATE_TEST_SUITE_P(
    Table, RejectedArea,
    testing::Values(
        FaultCase{"", kUnknown, kCellRangeWrong}, FaultCase{" ", kUnknown, kCellRangeWrong},
        FaultCase{"A1:C", kUnknown, kCellRangeWrong}, FaultCase{"A:3", kUnknown, kCellRangeWrong},
        FaultCase{"$A$1:C3", kUnknown, kCellRangeWrong}, FaultCase{":", kUnknown, kCellRangeWrong},
        FaultCase{"A1:", kUnknown, kCellRangeWrong},
        FaultCase{"A1-C3", kBadRef, kCellReferenceWrong},
        // Superscript two is a digit by value but no decimal digit.
        FaultCase{"²", kUnknown, kCellRangeWrong},
        // Row 0 and rows beyond the last one name no rows.
        FaultCase{"0:3", kUnknown, kCellRangeWrong},
        FaultCase{"1048577", kUnknown, kCellRangeWrong},
        FaultCase{"99999999999999999999999", kUnknown, kCellRangeWrong},
        // References the reader refuses.
        FaultCase{"A1B2:C3", kBadRef, kCellReferenceWrong},
        FaultCase{"ABCD1", kBadRef, kCellReferenceWrong},
        FaultCase{"A0", kBadRef, kCellReferenceWrong},
        FaultCase{"A1048577", kBadRef, kCellReferenceWrong},
        // Columns after XFD, like rows after 1048576.
        FaultCase{"XFE1", kBadRef, kCellReferenceWrong},
        FaultCase{"ZZZ1", kBadRef, kCellReferenceWrong},
        FaultCase{"A1:XFE2", kBadRef, kCellReferenceWrong},
        FaultCase{"A 1", kBadRef, kCellReferenceWrong},
        FaultCase{"Ａ１", kBadRef, kCellReferenceWrong},
        FaultCase{"é1", kBadRef, kCellReferenceWrong},
        FaultCase{"A1:B2C3", kBadRef, kCellReferenceWrong},
        // Letters of any script pass the letter test but name no column.
        FaultCase{"ABCD", kLetters, kCellRangeWrong},
        FaultCase{"A:ABCD", kLetters, kCellRangeWrong}, FaultCase{"XFE", kLetters, kCellRangeWrong},
        FaultCase{"A:ZZZ", kLetters, kCellRangeWrong}, FaultCase{"ＡＢ", kLetters, kCellRangeWrong},
        FaultCase{"中文", kLetters, kCellRangeWrong}));

// Only the failing side is reported, without the blanks around it and in the case it was typed:
// "abcd", not "B" or "ABCD".
TEST(RejectedArea, ColumnLettersFaultNamesTheLettersThatFailed) {
    try {
        parseCellArea("B : abcd");
        FAIL();
    } catch (const CellRangeError& e) {
        EXPECT_EQ(e.detail(), "abcd");
    }
}

TEST(AreaOnSheet, WholeColumnsAndRowsOfASheetWithoutValuesAreEmpty) {
    EXPECT_FALSE(areaRect(parseCellArea("C:E"), std::nullopt));
    EXPECT_FALSE(areaRect(parseCellArea("2:8"), std::nullopt));
    EXPECT_EQ(areaRect(parseCellArea("B2"), std::nullopt), (CellRect{{2, 2}, {2, 2}}));
}

// Lets a caller find out from the parsed area alone whether the used range has to be known.
TEST(AreaOnSheet, OnlyBlocksOfCellsStandWithoutTheUsedRange) {
    EXPECT_TRUE(needsUsedRange(parseCellArea("C")));
    EXPECT_TRUE(needsUsedRange(parseCellArea("2:3")));
    EXPECT_FALSE(needsUsedRange(parseCellArea("A1:B2")));
}

}  // namespace
}  // namespace tabulon
