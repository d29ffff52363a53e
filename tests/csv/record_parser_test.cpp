/*
 * Tests RecordParser on text in memory, with no file or encoding involved. The parser pulls its
 * input through a callback that appends the next block and returns false at the end, so a test
 * decides where the text is cut. The dialect table runs each text through several block sizes and
 * expects the same records. The remaining tests cover the record count and the limits, whose
 * errors name the place where they were passed.
 */
#include "record_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv_errors.h"

namespace tabulon::csv {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Parses text handed over in blocks of blockSize characters.
Records parse(const std::string& text, const std::string& delimiter, std::size_t blockSize) {
    std::size_t offset = 0;
    RecordParser parser(
        [&](std::string& out) {
            // The offset grows by whole blocks and can pass the end of the text, where append
            // would throw, so this check has to come first. A short last block is cut to what is
            // left.
            if (offset >= text.size()) return false;
            out.append(text, offset, blockSize);
            offset += blockSize;
            return true;
        },
        ParserOptions{delimiter});
    Records records;
    std::vector<std::string_view> fields;
    while (parser.next(fields)) records.emplace_back(fields.begin(), fields.end());
    return records;
}

struct DialectCase {
    const char* label;
    std::string text;
    std::string delimiter;
    Records expected;
};

class Dialect : public ::testing::TestWithParam<DialectCase> {};

TEST_P(Dialect, SameRecordsForEveryBlockSize) {
    const DialectCase& c = GetParam();
    // Blocks of one byte split every pair the parser must see as a unit: CR LF, a doubled quote,
    // the delimiter || and the bytes of a Chinese comma. A block of 1000 holds any of these texts
    // whole.
    for (std::size_t blockSize :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1000}}) {
        EXPECT_EQ(parse(c.text, c.delimiter, blockSize), c.expected) << "block " << blockSize;
    }
}

// In multi_character_overlap, aabab is cut at ab from the left: a, then ab twice, which leaves a
// and two empty fields. The nul_kept strings are given their lengths because a string built from a
// plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, Dialect,
    ::testing::Values(
        DialectCase{"plain", "a,b,c\n1,2,3\n", ",", {{"a", "b", "c"}, {"1", "2", "3"}}},
        DialectCase{"no_final_line_end", "a,b", ",", {{"a", "b"}}},
        DialectCase{"empty_input", "", ",", {}},
        DialectCase{"empty_line_is_record_without_fields", "a\n\nb\n", ",", {{"a"}, {}, {"b"}}},
        DialectCase{"crlf_cr_lf", "a\r\nb\rc\nd", ",", {{"a"}, {"b"}, {"c"}, {"d"}}},
        DialectCase{"crlf_empty_line", "a\r\n\r\nb", ",", {{"a"}, {}, {"b"}}},
        DialectCase{"trailing_delimiter", "a,\n,\n", ",", {{"a", ""}, {"", ""}}},
        DialectCase{"quoted_comma", "\"x,y\",z\n", ",", {{"x,y", "z"}}},
        DialectCase{"doubled_quote", "\"say \"\"hi\"\"\",b", ",", {{"say \"hi\"", "b"}}},
        DialectCase{"quoted_empty", "\"\",\"\"\n", ",", {{"", ""}}},
        DialectCase{
            "quoted_line_breaks_become_lf", "\"a\r\nb\rc\nd\",e\n", ",", {{"a\nb\nc\nd", "e"}}},
        DialectCase{"quote_inside_unquoted_is_text", "ab\"c,d\"\n", ",", {{"ab\"c", "d\""}}},
        DialectCase{
            "text_after_closing_quote_appended", "\"ab\"cd\"e,f\n", ",", {{"abcd\"e", "f"}}},
        DialectCase{"end_of_input_inside_quotes", "a,\"bc\nd", ",", {{"a", "bc\nd"}}},
        DialectCase{"white_space_kept", " a , b \n", ",", {{" a ", " b "}}},
        DialectCase{"nul_kept", std::string("a\0b,c", 5), ",", {{std::string("a\0b", 3), "c"}}},
        DialectCase{"semicolon", "a;b;;c\n", ";", {{"a", "b", "", "c"}}},
        DialectCase{"semicolon_comma_is_text", "Apple;1,5\n", ";", {{"Apple", "1,5"}}},
        DialectCase{"semicolon_quoted", "a;\"b;c\";d\n", ";", {{"a", "b;c", "d"}}},
        DialectCase{"tab", "a\tb c\t\n", "\t", {{"a", "b c", ""}}},
        DialectCase{"space", "a b  c\n", " ", {{"a", "b", "", "c"}}},
        DialectCase{"multi_character", "a||b|c||\"d||e\"\n", "||", {{"a", "b|c", "d||e"}}},
        DialectCase{"multi_character_overlap", "aabab", "ab", {{"a", "", ""}}},
        DialectCase{"chinese_delimiter", "甲，乙，丙\n", "，", {{"甲", "乙", "丙"}}}),
    [](const auto& param) { return std::string(param.param.label); });

TEST(RecordParser, CountsRecords) {
    std::string text = "a\n\nb";
    std::size_t calls = 0;
    // The text is handed over on the first call and each later call reports the end. The three
    // records are a, the empty line and b, which has no line end.
    RecordParser parser(
        [&](std::string& out) { return calls++ == 0 ? (out += text, true) : false; },
        ParserOptions{});
    std::vector<std::string_view> fields;
    while (parser.next(fields)) {
    }
    EXPECT_EQ(parser.recordNumber(), 3u);
}

TEST(RecordParser, LimitsNameTheRecordAndField) {
    std::string text = "a,b\nccc,dddd\n";
    auto run = [&](ParserOptions options) {
        bool given = false;
        RecordParser parser(
            [&](std::string& out) { return given ? false : (out += text, given = true); }, options);
        std::vector<std::string_view> fields;
        while (parser.next(fields)) {
        }
    };
    try {
        // With a limit of 3, ccc just fits and dddd is one too long, so the error names record 2,
        // field 2.
        run(ParserOptions{",", 3});
        FAIL() << "no error";
    } catch (const FieldTooLong& e) {
        EXPECT_EQ(e.record, 2u);
        EXPECT_EQ(e.field, 2u);
    }
    try {
        // The field limit of 1 is already passed by b in the first record.
        run(ParserOptions{",", 100, 1});
        FAIL() << "no error";
    } catch (const TooManyFields& e) {
        EXPECT_EQ(e.record, 1u);
    }
    try {
        // The record limit of 1 lets the first line through, so the error names record 2 while
        // limit still gives 1.
        run(ParserOptions{",", 100, 100, 1});
        FAIL() << "no error";
    } catch (const TooManyRecords& e) {
        EXPECT_EQ(e.record, 2u);
        EXPECT_EQ(e.limit, 1u);
    }
    EXPECT_NO_THROW(run(ParserOptions{",", 4, 2, 2}));  // the last line end opens no record
}

}  // namespace
}  // namespace tabulon::csv
