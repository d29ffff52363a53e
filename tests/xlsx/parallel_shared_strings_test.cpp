// A shared-strings part parsed in pieces on several threads gives exactly the table or the
// failure of one parse, wherever the pieces are cut: between items, in comments and CDATA that
// hold "<si", in a damaged part, past the most items the sheets can refer to.
#include "model/parallel_shared_strings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/memory_source.h"

namespace tabulon::xlsx::testing {
namespace {

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// n items of plain, rich, phonetic, escaped and empty texts, counted from first.
std::string items(int first, int n, const std::string& prefix = "") {
    // The prefix carries its own colon, as in "x:", so that it can be put straight before each
    // element name.
    std::string out;
    const std::string si = prefix + "si", t = prefix + "t", r = prefix + "r";
    for (int i = first; i < first + n; ++i) {
        const std::string text = std::to_string(i);
        // The remainder picks the form, so any five items in a row hold all five forms, and the
        // number in the text shows which item was lost or moved. Items of the empty form carry no
        // number.
        switch (i % 5) {
            case 0:
                out += "<" + si + "><" + t + ">" + text + "</" + t + "></" + si + ">";
                break;
            case 1:
                // Two runs make up one string. The second begins with a space, which
                // xml:space="preserve" marks as part of the text.
                out += "<" + si + "><" + r + "><" + t + ">a" + text + "</" + t + "></" + r + "><" +
                       r + "><" + t + " xml:space=\"preserve\"> b</" + t + "></" + r + "></" + si +
                       ">";
                break;
            case 2:
                // Holds an entity, an _x0041_ escape and a phonetic run whose own <t> lies inside
                // the item next to the real text. The line break after the item puts white space
                // between two items.
                out += "<" + si + "><" + t + ">&lt;_x0041_" + text + "</" + t + "><" + prefix +
                       "rPh sb=\"0\" eb=\"1\"><" + t + ">ph</" + t + "></" + prefix + "rPh></" +
                       si + ">\n";
                break;
            case 3:
                // An item without text still takes an index: were it skipped, the strings after it
                // would all move down by one.
                out += "<" + si + "/>";
                break;
            default:
                // The raw \r\n is a line end that XML reads as a single \n.
                out += "<" + si + "><" + t + ">x\r\ny" + text + "</" + t + "></" + si + ">";
        }
    }
    return out;
}

std::string part(const std::string& body, const std::string& prefix = "") {
    const std::string sst = prefix + "sst";
    // Drops the colon for the declaration: "x:" gives xmlns:x, and an empty prefix gives the
    // default namespace.
    const std::string xmlns =
        prefix.empty() ? "xmlns" : "xmlns:" + prefix.substr(0, prefix.size() - 1);
    // The count attribute stays at 9 whatever the body holds, so it says nothing about the number
    // of items.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + sst + " " + xmlns + "=\"" + kMain +
           "\" count=\"9\">" + body + "</" + sst + ">";
}

struct Outcome {
    std::string table;
    std::string failure;
};

// Runs one parse and turns its result into text that can be compared. The parse returns a whole
// table or throws, so after a failed parse the table text is empty and only the failure is set.
template <typename Parse>
Outcome outcome(Parse&& parse) {
    Outcome result;
    try {
        const SharedStrings strings = parse();
        for (std::size_t i = 0; i < strings.size(); ++i)
            result.table += std::to_string(i) + "=" + std::string(strings.at(i)) + "|";
    } catch (const std::exception& e) {
        // The message itself is compared later, so both ways of parsing must fail with the same
        // words, not just both fail.
        result.failure = e.what();
    }
    return result;
}

struct Case {
    const char* name;
    std::string xml;
    // Far above the item counts used here, so the limit plays a part only in the cases that set
    // their own.
    std::size_t max_entries = 1'000'000;
};

class PiecesOfSharedStrings : public ::testing::TestWithParam<Case> {};

TEST_P(PiecesOfSharedStrings, GiveWhatOneParseGives) {
    const Case& c = GetParam();
    // The expected result comes from a plain parse of the same bytes with the same limit, not from
    // a list written by hand.
    const Outcome alone = outcome([&] {
        MemorySource source(c.xml);
        return SharedStrings::parse(source, c.max_entries);
    });
    // A plain item such as <si><t>5</t></si> takes 17 bytes, so pieces of 64 bytes hold a few
    // items each, while 4096 bytes hold many. One thread and three must agree at each size.
    for (const std::size_t piece_size : {std::size_t{64}, std::size_t{300}, std::size_t{4096}}) {
        for (const std::size_t threads : {std::size_t{1}, std::size_t{3}}) {
            // The parser gets a function that opens the part, not an open source: each call gives
            // a new source at the first byte. Reads of at most 100 bytes end at other places than
            // the pieces do.
            const Outcome in_pieces = outcome([&] {
                return parseSharedStringsInPieces(
                    [&] { return std::make_unique<MemorySource>(c.xml, 100); }, c.max_entries,
                    threads, piece_size);
            });
            EXPECT_EQ(in_pieces.table, alone.table) << "piece size " << piece_size;
            EXPECT_EQ(in_pieces.failure, alone.failure) << "piece size " << piece_size;
        }
    }
    // Every case gives items or a failure: an empty table compared with another proves little.
    EXPECT_TRUE(!alone.table.empty() || !alone.failure.empty() ||
                std::string(c.name) == "empty_root");
}

// Drops the last by bytes; by must not exceed the size, or the subtraction wraps around and
// nothing is cut.
std::string cutShort(std::string xml, std::size_t by) { return xml.substr(0, xml.size() - by); }

// Cutting 40 bytes takes </sst> (6), item 299 (23), the empty item 298 (5) and the </si> and line
// break of item 297 (6), so the text stops inside item 297. Cutting 3 leaves </s of the root's end
// tag. The same 300 items are tried with a limit of 250, which they pass, and of exactly 300, to
// catch a limit that is off by one.
INSTANTIATE_TEST_SUITE_P(
    Cases, PiecesOfSharedStrings,
    ::testing::Values(
        Case{"items", part(items(0, 400))}, Case{"prefixed", part(items(0, 300, "x:"), "x:")},
        Case{"si_in_comments", part(items(0, 100) + "<!-- <si><t>not</t></si> <si> -->" +
                                    items(100, 100) + "<!--<si-->" + items(200, 100))},
        Case{"si_in_cdata_text",
             part(items(0, 100) + "<si><t><![CDATA[<si> <si><t>x</t></si>]]></t></si>" +
                  items(100, 100))},
        Case{"other_elements_between",
             part(items(0, 100) + "<extLst><ext><si><t>inside</t></si></ext></extLst>" +
                  items(100, 100))},
        Case{"damaged_in_an_item", cutShort(part(items(0, 300)), 40)},
        Case{"damaged_after_the_items", cutShort(part(items(0, 300)), 3)},
        Case{"damaged_late_tag", part(items(0, 300) + "<si><t>a</si>" + items(300, 20))},
        Case{"si_after_the_root", part(items(0, 200)) + "<!-- <si> -->"},
        Case{"more_items_than_the_sheets_hold", part(items(0, 300)), 250},
        Case{"exactly_the_items_the_sheets_hold", part(items(0, 300)), 300},
        Case{"root_not_sst",
             "<other xmlns=\"" + std::string(kMain) + "\">" + items(0, 200) + "</other>"},
        Case{"empty_root", "<sst xmlns=\"" + std::string(kMain) + "\"/>"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tabulon::xlsx::testing
