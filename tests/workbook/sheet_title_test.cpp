// The one rule for a sheet's title, as the command line, the window and the writer apply it.
#include "sheet_title.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../test_names.h"

namespace tabulon::workbook {
namespace {

// One title and the verdict on it; a problem of nullopt means the title is accepted.
struct TitleCase {
    const char* what;
    std::string title;
    std::optional<SheetTitleProblem> problem;
};

class SheetTitle : public ::testing::TestWithParam<TitleCase> {};

// Compares the whole optional, so a title refused for another reason than the expected one fails
// as well.
TEST_P(SheetTitle, IsRefusedForItsProblemOnly) {
    EXPECT_EQ(sheetTitleProblem(GetParam().title), GetParam().problem);
}

// Repeats a piece of UTF-8, not a byte: 31 times "汇" is 93 bytes but 31 characters.
std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// The limit is 31 UTF-16 units: 16 emoji make 32 and are too long, 15 and a letter make exactly
// 31. U+FFFE and U+FFFF are valid UTF-8 and count as control characters, while an encoded
// surrogate or a character cut after two of its three bytes is not UTF-8 at all. An apostrophe is
// refused at either end, not inside.
INSTANTIATE_TEST_SUITE_P(
    Table, SheetTitle,
    ::testing::Values(
        TitleCase{"plain", "Sheet1", std::nullopt},
        TitleCase{"chinese_31", repeated("汇", 31), std::nullopt},
        TitleCase{"inner_apostrophe", "it's", std::nullopt},
        TitleCase{"empty_is_the_default", "", std::nullopt},
        TitleCase{"chinese_32", repeated("汇", 32), SheetTitleProblem::TooLong},
        // An emoji counts two, as Excel counts it.
        TitleCase{"emoji_16", repeated("\xF0\x9F\x98\x80", 16), SheetTitleProblem::TooLong},
        TitleCase{"emoji_15_and_one", repeated("\xF0\x9F\x98\x80", 15) + "a", std::nullopt},
        TitleCase{"question_mark", "a?b", SheetTitleProblem::IllegalCharacter},
        TitleCase{"bracket", "[x]", SheetTitleProblem::IllegalCharacter},
        TitleCase{"leading_apostrophe", "'x", SheetTitleProblem::Apostrophe},
        TitleCase{"trailing_apostrophe", "x'", SheetTitleProblem::Apostrophe},
        TitleCase{"control_character", "a\x01z", SheetTitleProblem::ControlCharacter},
        TitleCase{"tab", "a\tb", SheetTitleProblem::ControlCharacter},
        TitleCase{"u_fffe", "a\xEF\xBF\xBE", SheetTitleProblem::ControlCharacter},
        TitleCase{"u_ffff", "\xEF\xBF\xBF", SheetTitleProblem::ControlCharacter},
        TitleCase{"gbk_bytes", "\xBB\xE3\xD7\xDC", SheetTitleProblem::NotUtf8},
        TitleCase{"lone_byte", "a\xFF", SheetTitleProblem::NotUtf8},
        TitleCase{"surrogate", "\xED\xA0\x80", SheetTitleProblem::NotUtf8},
        TitleCase{"cut_character", "\xE6\xB1", SheetTitleProblem::NotUtf8}),
    NamedByWhat());

}  // namespace
}  // namespace tabulon::workbook
