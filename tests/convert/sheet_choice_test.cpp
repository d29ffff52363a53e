/*
 * Three functions are checked here, mostly through tables: picking positions from a workbook's
 * sheet list by mode, number and name, reading a sheet number from text, and turning a caption
 * into a mode. Positions index the full list with chart sheets included, so the second worksheet
 * of kSheets is position 2, not 1. Each table row is one test, which compares the whole result
 * with the one expected.
 */
#include "sheet_choice.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

using Positions = std::vector<std::size_t>;

// Two worksheets around a chart sheet, one name with spaces.
const std::vector<SheetListing> kSheets = {
    {"Sheet1", true}, {"Chart 1", false}, {" 销售 数据 ", true}};

struct ChoiceCase {
    SheetMode mode;
    std::int64_t number;
    const char* name;
    // Indexes into kSheets: {0, 2} is both worksheets with the chart sheet at 1 passed over. No
    // row expects an empty choice.
    Positions chosen;
};

class ChooseSheets : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseSheets, KeepsTheChosenSheetsInWorkbookOrder) {
    const auto& c = GetParam();
    EXPECT_EQ(chooseSheets(kSheets, c.mode, c.number, c.name), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChooseSheets,
    testing::Values(ChoiceCase{SheetMode::All, 1, "", {0, 2}},
                    // The number counts worksheets only.
                    ChoiceCase{SheetMode::ByNumber, 1, "", {0}},
                    ChoiceCase{SheetMode::ByNumber, 2, "", {2}},
                    // More than there are: every worksheet.
                    ChoiceCase{SheetMode::ByNumber, 3, "", {0, 2}},
                    ChoiceCase{SheetMode::ByNumber, 9999, "", {0, 2}},
                    ChoiceCase{SheetMode::ByName, 1, " 销售 数据 ", {2}},
                    // Spaces and case count; no match gives every worksheet.
                    ChoiceCase{SheetMode::ByName, 1, "销售 数据", {0, 2}},
                    ChoiceCase{SheetMode::ByName, 1, "sheet1", {0, 2}},
                    ChoiceCase{SheetMode::ByName, 1, "", {0, 2}},
                    // A chart sheet named exactly is the one chosen.
                    ChoiceCase{SheetMode::ByName, 1, "Chart 1", {1}},
                    // The mode decides; the number and name of other modes are ignored.
                    ChoiceCase{SheetMode::All, 2, "Sheet1", {0, 2}}));

// The fall-back to every worksheet cannot help when there is none, so a caller has to be ready for
// an empty result.
TEST(ChooseSheets, AWorkbookOfChartSheetsOnlyHasNoWorksheetToConvert) {
    EXPECT_TRUE(chooseSheets({{"c", false}}, SheetMode::All, 1, "").empty());
}

struct NumberCase {
    const char* text;
    // No value means the text is not a whole number. Zero and negative numbers are still read as
    // numbers.
    std::optional<std::int64_t> number;
};

class SheetNumberText : public testing::TestWithParam<NumberCase> {};

TEST_P(SheetNumberText, ReadsAWholeNumber) {
    EXPECT_EQ(sheetNumber(GetParam().text), GetParam().number);
}

// Blanks around the number and full-width digits are accepted; a superscript two is not. The long
// run of nines exceeds 64 bits and is held at INT64_MAX instead of being refused.
INSTANTIATE_TEST_SUITE_P(
    Table, SheetNumberText,
    testing::Values(NumberCase{"1", 1}, NumberCase{" 12 ", 12}, NumberCase{"+3", 3},
                    NumberCase{"0", 0}, NumberCase{"-2", -2}, NumberCase{"００２", 2},
                    NumberCase{"99999999999999999999999", INT64_MAX}, NumberCase{"", std::nullopt},
                    NumberCase{"  ", std::nullopt}, NumberCase{"1.0", std::nullopt},
                    NumberCase{"2a", std::nullopt}, NumberCase{"-", std::nullopt},
                    NumberCase{"1 2", std::nullopt}, NumberCase{"²", std::nullopt}));

// The match is exact: a small n in place of the capital N gives no mode.
TEST(SheetModeFromText, KnowsTheThreeCaptions) {
    EXPECT_EQ(sheetModeFromText("所有Sheet"), SheetMode::All);
    EXPECT_EQ(sheetModeFromText("指定第N个Sheet"), SheetMode::ByNumber);
    EXPECT_EQ(sheetModeFromText("指定名称Sheet"), SheetMode::ByName);
    EXPECT_EQ(sheetModeFromText("指定第n个Sheet"), std::nullopt);
}

}  // namespace
}  // namespace tabulon
