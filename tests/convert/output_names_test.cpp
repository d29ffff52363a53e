/*
 * Checks how a CSV's name is built from a workbook's file name and a sheet's title. Two tables
 * drive workbookStem and safeSheetTitle, and the last test joins a stem that is already cut with a
 * title that csvFileName cleans itself.
 */
#include "output_names.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

struct StemCase {
    const char* fileName;
    const char* stem;
};

class WorkbookStem : public testing::TestWithParam<StemCase> {};

// The extension goes wherever it stands, not just at the end, so "my.xlsx file.xlsx" becomes "my
// file". Matching is by case, and ".xlsx" alone leaves an empty stem.
TEST_P(WorkbookStem, LosesEveryLowerCaseXlsx) {
    EXPECT_EQ(workbookStem(GetParam().fileName), GetParam().stem);
}

INSTANTIATE_TEST_SUITE_P(Table, WorkbookStem,
                         testing::Values(StemCase{"report.xlsx", "report"},
                                         StemCase{"a.xlsx.xlsx", "a"}, StemCase{"B.XLSX", "B.XLSX"},
                                         StemCase{"x.Xlsx", "x.Xlsx"},
                                         StemCase{"my.xlsx file.xlsx", "my file"},
                                         StemCase{".xlsx", ""}, StemCase{"报表.xlsx", "报表"}));

struct TitleCase {
    const char* title;
    const char* safe;
};

class SafeSheetTitle : public testing::TestWithParam<TitleCase> {};

// Each forbidden character turns into one underscore, so the seven between x and y give seven.
// Dots are replaced only when "." or ".." is the whole title.
TEST_P(SafeSheetTitle, HoldsNoCharacterAFileNameMayNot) {
    EXPECT_EQ(safeSheetTitle(GetParam().title), GetParam().safe);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SafeSheetTitle,
    testing::Values(TitleCase{"Sheet1", "Sheet1"}, TitleCase{"销售 数据", "销售 数据"},
                    TitleCase{"a/b\\c", "a_b_c"}, TitleCase{"..", "__"}, TitleCase{".", "_"},
                    TitleCase{"...", "..."}, TitleCase{"../../etc", ".._.._etc"},
                    TitleCase{"x:*?\"<>|y", "x_______y"}, TitleCase{"t\tab\n\x7f", "t_ab__"},
                    TitleCase{"c1\u0085", "c1_"}, TitleCase{"", ""}));

TEST(CsvFileName, AddsTheSafeTitleOnlyWhenAsked) {
    EXPECT_EQ(csvFileName("report", "Sheet1", true), "report_Sheet1.csv");
    EXPECT_EQ(csvFileName("report", "Sheet1", false), "report.csv");
    EXPECT_EQ(csvFileName("B.XLSX", "Sheet1", true), "B.XLSX_Sheet1.csv");
    EXPECT_EQ(csvFileName("r", "a/../b", true), "r_a_.._b.csv");
}

}  // namespace
}  // namespace tabulon
