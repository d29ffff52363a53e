/*
 * Checks that a colon, backslash, slash, question mark, asterisk or square bracket is refused,
 * while ordinary names and the empty one pass.
 */
#include <gtest/gtest.h>

#include "pellkit.h"

using tabulon::pellkit::include_excel_illegal_character;

TEST(SheetNameCheck, RefusesEveryCharacterAWorksheetNameMayNotHold) {
    for (const char* bad : {"a:b", "a\\b", "a/b", "why?", "a*", "[x", "x]", ":"})
        EXPECT_TRUE(include_excel_illegal_character(bad)) << bad;
    for (const char* good : {"", "Sheet1", " 数据 ", "a-b_c (1)", "it's", "#&!"})
        EXPECT_FALSE(include_excel_illegal_character(good)) << good;
}
