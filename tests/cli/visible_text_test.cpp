// Names from files shown on a terminal: nothing in them reaches the terminal as a control.

#include <gtest/gtest.h>

#include "visible_text.h"

namespace tabulon::cli {
namespace {

TEST(VisibleText, EscapesControlsAndBadBytesAndKeepsTheRest) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"in/a\x1b]0;pwned\x07.csv", "in/a\\x1B]0;pwned\\x07.csv"},
        {"a\x1b[2Jb", "a\\x1B[2Jb"},
        {"tab\there\nline\rcr\x7f", "tab\\x09here\\x0Aline\\x0Dcr\\x7F"},
        {"csi\xc2\x9b"
         "1m",
         "csi\\u009B1m"},
        {"bad\xff\xc3(", "bad\\xFF\\xC3("},
        {"汇总 D:\\in\\表.csv 😀", "汇总 D:\\in\\表.csv 😀"},
    };
    for (const auto& c : cases) EXPECT_EQ(visibleText(c.text), c.shown) << c.shown;
}

TEST(VisibleText, KeepsTheLineBreaksOfAMessageWhereAsked) {
    EXPECT_EQ(visibleText("保存失败!\n工作簿：a\x1b.xlsx", LineBreaks::Kept),
              "保存失败!\n工作簿：a\\x1B.xlsx");
}

}  // namespace
}  // namespace tabulon::cli
