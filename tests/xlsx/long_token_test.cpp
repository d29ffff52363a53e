// Tokens of tens of MB cost time linear in their length, whatever the size of the pieces the
// source hands out: each case runs in a child under a CPU limit that a scanner re-reading the
// token from its start on every refill overruns many times.
#include <gtest/gtest.h>

#include <string>

#include "base/memory_source.h"
#include "base/xlsx_error.h"
#include "limited_run.h"
#include "workbook_fixture.h"
#include "xml/xml_scanner.h"

namespace tabulon::xlsx::testing {
namespace {

constexpr std::size_t token_bytes = 40u << 20;
constexpr Limits scanner_limits{3, std::uint64_t{512} << 20};

struct LongToken {
    const char* name;
    std::string head;
    std::string unit;  // repeated to token_bytes
    std::string tail;
};

const LongToken long_tokens[] = {
    {"comment", "<r><!--", "- ", "--></r>"},
    {"cdata", "<r><![CDATA[", "] ", "]]></r>"},
    {"processing_instruction", "<r><?pi ", "? ", "?></r>"},
    {"declaration", "<?xml version=\"1.0\"", " ", "?><r/>"},
    {"text", "<r>", "a]", "</r>"},
    {"attribute_value", "<r a=\"", "x ", "\"/>"},
    {"element_name", "<r", "n", "/>"},
};

void PrintTo(const LongToken& c, std::ostream* out) { *out << c.name; }

class LongTokens : public ::testing::TestWithParam<LongToken> {};

TEST_P(LongTokens, ScanInLinearTime) {
    const auto& c = GetParam();
    std::string doc = c.head;
    while (doc.size() < token_bytes) doc += c.unit;
    doc += c.tail;
    const auto outcome = runLimited(scanner_limits, [&] {
        MemorySource source(doc, 16 * 1024);
        XmlScanner xml(source);
        std::size_t text_bytes = 0;
        for (auto t = xml.next(); t != XmlScanner::Token::end_of_document; t = xml.next())
            if (t == XmlScanner::Token::text) text_bytes += xml.text().size();
        if (c.name == std::string("text") || c.name == std::string("cdata"))
            if (text_bytes != doc.size() - c.head.size() - c.tail.size())
                throw std::runtime_error("text lost: " + std::to_string(text_bytes));
    });
    EXPECT_EQ(outcome, "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, LongTokens, ::testing::ValuesIn(long_tokens),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Comments and processing instructions are only checked, and text comes in pieces: one longer
// than the largest tag the scanner holds reads in a window's memory.
class LongBodies : public ::testing::TestWithParam<LongToken> {};

TEST_P(LongBodies, OfAnyLengthCostAWindowOfMemory) {
    const auto& c = GetParam();
    std::string doc = c.head;
    while (doc.size() < (100u << 20)) doc += c.unit;
    doc += c.tail;
    const auto outcome = runLimited({5, std::uint64_t{48} << 20}, [&] {
        MemorySource source(doc, 64 * 1024);
        XmlScanner xml(source);
        while (xml.next() != XmlScanner::Token::end_of_document) {
        }
    });
    EXPECT_EQ(outcome, "");
}

TEST_P(LongBodies, CutShortAreAnError) {
    const auto& c = GetParam();
    std::string doc = c.head;
    while (doc.size() < (1u << 20)) doc += c.unit;
    MemorySource source(doc, 4096);
    XmlScanner xml(source, 1024);
    EXPECT_THROW(while (xml.next() != XmlScanner::Token::end_of_document){}, XlsxError);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LongBodies,
                         ::testing::Values(LongToken{"comment", "<r/><!--", "- 中", "-->"},
                                           LongToken{"processing_instruction", "<r/><?pi ", "? 中",
                                                     "?>"},
                                           LongToken{"text", "<r>", "a]&amp;\r\n中", "</r>"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A worksheet with comments of tens of MB between its rows, read from a workbook (whose large
// parts inflate on a thread of their own and arrive in chunks).
TEST(LongTokens, WorkbookWithHugeCommentsReadsInLinearTime) {
    auto parts = workbookParts("");
    auto& sheet = parts[3];
    sheet.text = worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><!--");
    sheet.unit = "- ";
    sheet.repeat = token_bytes / 2;
    sheet.tail = "--><row r=\"2\"><c r=\"A2\"><v>2</v></c></row></sheetData></worksheet>";
    sheet.text.resize(sheet.text.size() - std::string("</sheetData></worksheet>").size());
    const auto path = writeTempZip(parts);
    std::string rows;
    const auto outcome = runLimited(scanner_limits, [&] {
        Workbook book(path);
        rows = render(book, 0, Area::usedRange());
        if (rows != "start:1-1\n1:#1\n2:#2\n") throw std::runtime_error("rows: " + rows);
    });
    EXPECT_EQ(outcome, "");
}

}  // namespace
}  // namespace tabulon::xlsx::testing
