// The scan for bytes that need care, and the cell texts written with it, with every such byte
// at every position relative to a 16-byte block and an 8-byte word.
#include "cell_text_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "workbook_parts.h"
#include "writer_cell_text.h"

namespace tabulon::workbook {
namespace {

// The loops stop short of this value, so texts start at offsets 0 to 15, one for each alignment to
// a 16-byte block. The two limits below are reached themselves.
constexpr std::size_t kMostOffset = 16;  // where the text starts in its buffer
constexpr std::size_t kMostBefore = 40;  // plain bytes before the one under test
constexpr std::size_t kMostAfter = 20;   // and after it

using Find = std::size_t (*)(std::string_view, std::size_t);

struct Scanner {
    const char* name;
    Find find;
};

const Scanner kScanners[] = {{"sse2 or words", findByteNeedingCare},
                             {"words", findByteNeedingCareByWords}};

// Holds both scanners to mayNeedCare, not to a list of bytes; the next test pins down which bytes
// mayNeedCare accepts.
TEST(CellTextScan, FindsEveryByteAtEveryPosition) {
    std::string buffer(kMostOffset + kMostBefore + 1 + kMostAfter, 'a');
    for (const Scanner& scanner : kScanners) {
        for (int value = 0; value < 256; ++value) {
            const char byte = static_cast<char>(value);
            const bool care = mayNeedCare(static_cast<unsigned char>(value));
            for (std::size_t offset = 0; offset < kMostOffset; ++offset) {
                for (std::size_t before = 0; before <= kMostBefore; ++before) {
                    for (std::size_t after : {std::size_t{0}, std::size_t{7}, kMostAfter}) {
                        buffer[offset + before] = byte;
                        const std::string_view text(buffer.data() + offset, before + 1 + after);
                        const std::size_t found = scanner.find(text, 0);
                        // Put back before the next round: an '&' left at position 3 would be found
                        // there while position 4 is under test.
                        buffer[offset + before] = 'a';
                        // A scan without a hit gives the text's length, not npos. With 5 bytes
                        // before and 7 after, '&' gives 5 and 'b' gives 13.
                        ASSERT_EQ(found, care ? before : text.size())
                            << scanner.name << ": byte " << value << " after " << before
                            << " bytes, " << after << " following, offset " << offset;
                    }
                }
            }
        }
    }
}

TEST(CellTextScan, TheSetIsTheBytesThatNeedCare) {
    for (int value = 0; value < 256; ++value) {
        // Wider than what gets rewritten: tab and newline stop the scan yet are written unchanged.
        // 0xEF is the first UTF-8 byte of U+FFFE and U+FFFF, but of U+FEFF too, which also stays.
        const bool expected = value < 0x20 || value == 0xEF || value == '_' || value == '&' ||
                              value == '<' || value == '>';
        EXPECT_EQ(mayNeedCare(static_cast<unsigned char>(value)), expected) << value;
    }
}

TEST(CellTextScan, StartsAtFromAndGivesTheFirst) {
    const std::string text = "abc&defghijklmnopq<rstuvwxyz0123456789_";
    for (const Scanner& scanner : kScanners) {
        EXPECT_EQ(scanner.find(text, 0), 3u) << scanner.name;
        EXPECT_EQ(scanner.find(text, 3), 3u) << scanner.name;
        // Positions count from the start of the text, not from the second argument: a search from
        // 4 gives 18 for '<'. Starting at or past the end gives the length.
        EXPECT_EQ(scanner.find(text, 4), 18u) << scanner.name;
        EXPECT_EQ(scanner.find(text, 19), text.size() - 1) << scanner.name;
        EXPECT_EQ(scanner.find(text, text.size()), text.size()) << scanner.name;
        EXPECT_EQ(scanner.find(text, text.size() + 5), text.size()) << scanner.name;
        EXPECT_EQ(scanner.find({}, 0), 0u) << scanner.name;
    }
}

// The element text a cell of this text gets in the sheet XML.
std::string writtenText(std::string_view text) {
    std::string escaped;
    std::string xml;
    appendInlineStringCell(xml, "A1", escapeCellText(text, escaped));
    // Skips attributes the tag may carry. A '>' in the cell's own text is written as "&gt;", so
    // the first one after "<t" closes the tag.
    const std::size_t start = xml.find('>', xml.find("<t")) + 1;
    return xml.substr(start, xml.rfind("</t>") - start);
}

struct Written {
    std::string_view text;
    std::string_view xml;
};

// An underscore that opens a full _xHHHH_ pattern becomes _x005F_, or a reader would decode the
// text as an escape. A capital X, a non-hex digit or a missing last underscore leaves it alone. In
// "_x0041_x0042_" the middle underscore opens a second pattern and is escaped as well.
const Written kWritten[] = {
    {std::string_view("\0", 1), "_x0000_"},
    {"\x01", "_x0001_"},
    {"\x0B", "_x000B_"},
    {"\x1F", "_x001F_"},
    {"\t", "\t"},
    {"\n", "\n"},
    {"\r", "&#13;"},
    {"&", "&amp;"},
    {"<", "&lt;"},
    {">", "&gt;"},
    {"\"", "\""},
    {"'", "'"},
    {"\uFFFE", "_xFFFE_"},
    {"\uFFFF", "_xFFFF_"},
    {"\uFFFD", "\uFFFD"},
    {"\uFEFF", "\uFEFF"},
    {"\xEF", "\xEF"},
    {"\xEF\xBF", "\xEF\xBF"},
    {"_", "_"},
    {"_x0041_", "_x005F_x0041_"},
    {"_xfFfF_", "_x005F_xfFfF_"},
    {"_X0041_", "_X0041_"},
    {"_x004G_", "_x004G_"},
    {"_x0041", "_x0041"},
    {"__x0041_", "__x005F_x0041_"},
    {"_x0041_x0042_", "_x005F_x0041_x005F_x0042_"},
    {"\x7F", "\x7F"},
    {" =?;:", " =?;:"},
    {"中文", "中文"},
    {"a&<>\r\x01\uFFFE_x00AB_b", "a&amp;&lt;&gt;&#13;_x0001__xFFFE__x005F_x00AB_b"},
};

TEST(CellTextScan, WritesEverySpecialTextAtEveryPosition) {
    std::string buffer;
    for (const Written& c : kWritten) {
        for (std::size_t offset = 0; offset < kMostOffset; ++offset) {
            for (std::size_t before = 0; before <= kMostBefore; ++before) {
                for (std::size_t after = 0; after <= kMostAfter; ++after) {
                    buffer.assign(offset, '-');
                    buffer.append(before, 'a');
                    buffer.append(c.text);
                    buffer.append(after, 'z');
                    // The padding cannot alter a case: 'z' is neither a hex digit nor an
                    // underscore, so it does not complete "_x0041". A '-' in the result would mean
                    // bytes in front of the view were read.
                    const std::string expected =
                        std::string(before, 'a') + std::string(c.xml) + std::string(after, 'z');
                    ASSERT_EQ(writtenText(std::string_view(buffer).substr(offset)), expected)
                        << "case " << testing::PrintToString(std::string(c.text)) << " after "
                        << before << " bytes, " << after << " following, offset " << offset;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tabulon::workbook
