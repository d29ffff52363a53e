/*
 * Checks the classification of number formats, both by format code text and by built-in id. Two
 * tables pair a code with the expected answer, one for isDateFormatCode and one for
 * isElapsedTimeFormatCode, and a parameterized test runs once for each row and prints the code
 * when it fails. Two plain tests sweep the ids 0 to 199, so ids that must answer no are checked as
 * well as those that must answer yes. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "model/number_format.h"

namespace tabulon::xlsx {
namespace {

struct CodeCase {
    const char* code;
    bool is_date;
};

class FormatCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(FormatCodes, DateWhenFormatLettersStandOutsideLiterals) {
    EXPECT_EQ(isDateFormatCode(GetParam().code), GetParam().is_date) << GetParam().code;
}

// Letters count only outside quotes, brackets and escapes: 0.00"h" and 0\d are no dates, and in
// _m0 and *s0 the letter belongs to the sign before it. A bracket alone does not make a date, so
// [h] is false here, while [h]:mm is true through its mm.
INSTANTIATE_TEST_SUITE_P(
    Codes, FormatCodes,
    ::testing::Values(CodeCase{"yyyy-mm-dd", true}, CodeCase{"YYYY/M/D", true},
                      CodeCase{"h:mm:ss AM/PM", true}, CodeCase{"[h]:mm", true},
                      CodeCase{"[$-804]yyyy\"年\"m\"月\"", true}, CodeCase{"mm:ss.0", true},
                      CodeCase{"General", false}, CodeCase{"0.00", false},
                      CodeCase{"#,##0_);[Red](#,##0)", false}, CodeCase{"0.00\"h\"", false},
                      CodeCase{"0\\d", false}, CodeCase{"[Red]0.0", false}, CodeCase{"[h]", false},
                      CodeCase{"_m0", false}, CodeCase{"*s0", false}, CodeCase{"@", false},
                      CodeCase{"0.00E+00", false}));

struct ElapsedCase {
    const char* code;
    bool is_elapsed;
};

class ElapsedCodes : public ::testing::TestWithParam<ElapsedCase> {};

TEST_P(ElapsedCodes, ElapsedWhenABracketHoldsOnlyOneTimeUnitLetter) {
    EXPECT_EQ(isElapsedTimeFormatCode(GetParam().code), GetParam().is_elapsed) << GetParam().code;
}

// The bracket must be closed, unquoted, unescaped and filled with one repeated unit letter: [hh]
// passes, [hm], [] and [h do not. It may stand after another bracket or in a later section, as in
// 0;[Red]-[h]:mm.
INSTANTIATE_TEST_SUITE_P(
    Codes, ElapsedCodes,
    ::testing::Values(ElapsedCase{"[h]:mm:ss", true}, ElapsedCase{"[h]:mm", true},
                      ElapsedCase{"[hh]:mm", true}, ElapsedCase{"[mm]:ss", true},
                      ElapsedCase{"[m]", true}, ElapsedCase{"[ss]", true}, ElapsedCase{"[s]", true},
                      ElapsedCase{"[H]:MM:SS", true}, ElapsedCase{"[h]:mm:ss.00", true},
                      ElapsedCase{"[Red][h]:mm", true}, ElapsedCase{"[$-804][h]\"时\"mm", true},
                      ElapsedCase{"0;[Red]-[h]:mm", true}, ElapsedCase{"h:mm:ss", false},
                      ElapsedCase{"yyyy-mm-dd hh:mm", false}, ElapsedCase{"\"[h]\":mm", false},
                      ElapsedCase{"\\[h]:mm", false}, ElapsedCase{"[Red]0.0", false},
                      ElapsedCase{"[hm]:ss", false}, ElapsedCase{"[>=100]0", false},
                      ElapsedCase{"[h", false}, ElapsedCase{"General", false},
                      ElapsedCase{"[]", false}));

TEST(BuiltInFormats, DateIdsAreExactlyTheDateAndTimeOnes) {
    for (std::uint32_t id = 0; id < 200; ++id) {
        // The gaps 23-26, 37-44 and 48-49 must answer false.
        const bool expected = (id >= 14 && id <= 22) || (id >= 27 && id <= 36) ||
                              (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
        EXPECT_EQ(isBuiltinDateFormat(id), expected) << id;
    }
}

TEST(BuiltInFormats, OnlyFortySixIsAnElapsedTime) {
    // 46 is [h]:mm:ss; its neighbours 45 (mm:ss) and 47 (mm:ss.0) show a time of day.
    for (std::uint32_t id = 0; id < 200; ++id)
        EXPECT_EQ(isBuiltinElapsedTimeFormat(id), id == 46) << id;
}

}  // namespace
}  // namespace tabulon::xlsx
