/*
 * Checks that appendUnescaped() turns _xHHHH_ escapes into UTF-8 text and leaves whatever is not a
 * complete escape as it stands.
 */
#include <gtest/gtest.h>

#include "xml/text_escapes.h"

namespace tabulon::xlsx {
namespace {

struct EscapeCase {
    const char* in;
    const char* out;
};

class Escapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escapes, Decode) {
    std::string out;
    appendUnescaped(out, GetParam().in);
    EXPECT_EQ(out, GetParam().out);
}

// In "_x005F_x000D_" the first escape yields an underscore that is not read again, so "x000D_"
// stays literal. A surrogate pair becomes one character, while either half alone stays as written.
INSTANTIATE_TEST_SUITE_P(
    Forms, Escapes,
    ::testing::Values(EscapeCase{"plain", "plain"}, EscapeCase{"a_x000D_b", "a\rb"},
                      EscapeCase{"_x005F_x000D_", "_x000D_"}, EscapeCase{"_x4e2d_", "中"},
                      EscapeCase{"_xD83D__xDE00_", "\xF0\x9F\x98\x80"},
                      EscapeCase{"_xD83D_", "_xD83D_"}, EscapeCase{"_xDE00_x", "_xDE00_x"},
                      EscapeCase{"_x00G1_", "_x00G1_"}, EscapeCase{"_x000D", "_x000D"},
                      EscapeCase{"__x0041__", "_A_"}, EscapeCase{"_x", "_x"}));

}  // namespace
}  // namespace tabulon::xlsx
