/*
 * Pins down how cell positions are written as text: A1-style references, ranges, and column
 * letters turned into numbers and back. The reference and column tests each take their cases from
 * a table, where nullopt marks text that must be refused, while the range and cell name tests
 * spell out theirs inline. Positions are one-based and given row first, so B7 is row 7, column 2.
 */
#include "base/cell_grid.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace tabulon {
namespace {

struct RefCase {
    const char* text;
    std::optional<CellRef> expected;
};

class CellRefs : public ::testing::TestWithParam<RefCase> {};

TEST_P(CellRefs, Parse) {
    EXPECT_EQ(parseCellRef(GetParam().text), GetParam().expected) << GetParam().text;
}

// ZZZ1 gives column 18278, past XFD's 16384: parseCellRef limits letters to three but not the
// column itself, while rows stop at 1048576.
INSTANTIATE_TEST_SUITE_P(
    Forms, CellRefs,
    ::testing::Values(RefCase{"A1", CellRef{1, 1}}, RefCase{"ab12", CellRef{12, 28}},
                      RefCase{"Z9", CellRef{9, 26}}, RefCase{"AZ3", CellRef{3, 52}},
                      RefCase{"BA3", CellRef{3, 53}},
                      RefCase{"XFD1048576", CellRef{1048576, 16384}},
                      RefCase{"ZZZ1", CellRef{1, 18278}}, RefCase{"AAAA1", std::nullopt},
                      RefCase{"A0", std::nullopt}, RefCase{"A1048577", std::nullopt},
                      RefCase{"$A$1", std::nullopt}, RefCase{"A$1", std::nullopt},
                      RefCase{"A1B2", std::nullopt}, RefCase{"1A", std::nullopt},
                      RefCase{"A", std::nullopt}, RefCase{"", std::nullopt},
                      RefCase{"A-1", std::nullopt},
                      RefCase{"\xEF\xBC\xA1"
                              "1",
                              std::nullopt}));

TEST(Rects, DimensionFormsAndOrder) {
    EXPECT_EQ(parseRect("B2:C4"), (CellRect{{2, 4}, {2, 3}}));
    // Corners in reverse order are sorted into the same row span 2 to 4 and column span 2 to 3.
    EXPECT_EQ(parseRect("C4:B2"), (CellRect{{2, 4}, {2, 3}}));
    EXPECT_EQ(parseRect("A1"), (CellRect{{1, 1}, {1, 1}}));
    EXPECT_EQ(parseRect("A1:"), std::nullopt);
    EXPECT_EQ(parseRect(""), std::nullopt);
}

struct ColumnCase {
    const char* letters;
    std::optional<std::uint32_t> number;
};

class ColumnLetters : public testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnLetters, CountInBijectiveBase26) {
    EXPECT_EQ(columnNumber(GetParam().letters), GetParam().number);
    // Only accepted letters have a number to convert back; the result is upper case whatever the
    // input was.
    if (auto number = GetParam().number) {
        std::string upper = GetParam().letters;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(columnLetters(*number), upper);
    }
}

TEST(CellName, JoinsColumnLettersAndRow) {
    EXPECT_EQ(cellName(7, 2), "B7");
    EXPECT_EQ(cellName(1048576, 16384), "XFD1048576");
}

// XFD is 24*676 + 6*26 + 4 = 16384, the last column accepted here; XFE is one too many.
INSTANTIATE_TEST_SUITE_P(
    Table, ColumnLetters,
    testing::Values(ColumnCase{"A", 1}, ColumnCase{"z", 26}, ColumnCase{"AA", 27},
                    ColumnCase{"AZ", 52}, ColumnCase{"BA", 53}, ColumnCase{"ZZ", 702},
                    ColumnCase{"aaa", 703}, ColumnCase{"XFD", 16384},
                    ColumnCase{"XFE", std::nullopt}, ColumnCase{"ZZZ", std::nullopt},
                    ColumnCase{"", std::nullopt}, ColumnCase{"AAAA", std::nullopt},
                    ColumnCase{"A1", std::nullopt}, ColumnCase{"Ａ", std::nullopt}));

}  // namespace
}  // namespace tabulon
