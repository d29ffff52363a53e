// The run log's JSON strings: valid UTF-8 kept, the rest escaped so that nothing is lost.

#include <gtest/gtest.h>

#include <string>

#include "json_text.h"

namespace tabulon::cli {
namespace {

// A text as raw bytes and the JSON literal expected for it, outer quotes included.
struct JsonCase {
    const char* name;
    std::string text;
    std::string json;
};

class JsonStringTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringTest, EscapesWhatJsonRequiresAndKeepsEveryByte) {
    EXPECT_EQ(jsonString(GetParam().text), GetParam().json);
}

const JsonCase kJsonCases[] = {
    {"Plain", "in/a.csv", "\"in/a.csv\""},
    {"QuoteAndBackslash", "C:\\in\\\"a\".csv", "\"C:\\\\in\\\\\\\"a\\\".csv\""},
    {"LineBreaksAndTabs", "a\nb\tc\rd", "\"a\\nb\\tc\\rd\""},
    {"OtherControls", std::string("a\x01\x1f\x7f", 4), "\"a\\u0001\\u001f\\u007f\""},
    {"Nul", std::string("a\0b", 3), "\"a\\u0000b\""},
    {"ValidUtf8Kept", "工作簿😀é", "\"工作簿😀é\""},
    {"StrayByte", "a\xff.csv", "\"a\\udcff.csv\""},
    {"GbkBytes", "\xb9\xa4.csv", "\"\\udcb9\\udca4.csv\""},
    {"CutCharacter", "a\xe5\xb7", "\"a\\udce5\\udcb7\""},
    {"Overlong", "\xc0\xaf", "\"\\udcc0\\udcaf\""},
    {"EncodedSurrogate", "\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},
    {"PastTheLastCodePoint", "\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},
    {"LastCodePoint", "\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
};

// gtest accepts only letters, digits and underscores in these names, and they must be unique.
INSTANTIATE_TEST_SUITE_P(Texts, JsonStringTest, ::testing::ValuesIn(kJsonCases),
                         [](const auto& jsonCase) { return std::string(jsonCase.param.name); });

}  // namespace
}  // namespace tabulon::cli
