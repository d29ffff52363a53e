/*
 * Checks the path from worksheet text to values: references and ranges become one-based row and
 * column positions, and a cell's stored text becomes a double. Reference cases sit in a table run
 * by one parameterised test, with nullopt for refused text; the other tests list their cases
 * directly.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "model/cell.h"

namespace tabulon::xlsx {
namespace {

struct RefCase {
    const char* text;
    std::optional<CellRef> expected;
};

class CellRefs : public ::testing::TestWithParam<RefCase> {};

TEST_P(CellRefs, Parse) {
    EXPECT_EQ(parseCellRef(GetParam().text), GetParam().expected) << GetParam().text;
}

// AZ is 1*26 + 26 = 52 and BA is 2*26 + 1 = 53. The last literal is split in two so that its digit
// 1 is not taken as part of the hex escape before it.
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
    EXPECT_EQ(parseRect("C4:B2"), (CellRect{{2, 4}, {2, 3}}));
    // A lone reference is a range of one cell, but a colon with nothing after it is refused.
    EXPECT_EQ(parseRect("A1"), (CellRect{{1, 1}, {1, 1}}));
    EXPECT_EQ(parseRect("A1:"), std::nullopt);
    EXPECT_EQ(parseRect(""), std::nullopt);
}

TEST(CellNumbers, ParseStoredText) {
    EXPECT_EQ((Cell{CellKind::number, NumberForm::plain, "12"}).number(), 12.0);
    EXPECT_EQ((Cell{CellKind::number, NumberForm::plain, "+1.5E+3"}).number(), 1500.0);
    EXPECT_EQ((Cell{CellKind::number, NumberForm::plain, "-0.1"}).number(), -0.1);
    // Overflow gives infinity, not an exception.
    EXPECT_EQ((Cell{CellKind::number, NumberForm::plain, "1e400"}).number(), HUGE_VAL);
    EXPECT_EQ((Cell{CellKind::boolean, NumberForm::plain, "1"}).number(), 1.0);
}

}  // namespace
}  // namespace tabulon::xlsx
