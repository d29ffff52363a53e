// A cell gives at most 32,767 characters (Excel's limit, in UTF-16 code units) whatever the file
// stores, and the shared-strings table costs memory bounded by what the sheets can refer to.
#include <gtest/gtest.h>

#include <string>

#include "limited_run.h"
#include "workbook_fixture.h"

namespace tabulon::xlsx::testing {
namespace {

constexpr const char* main_ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

std::string sst(const std::string& items) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns=")") + main_ns + "\">" +
           items + "</sst>";
}

// Reserves the full size first, so building the large inputs does not reallocate as it grows.
std::string times(const std::string& unit, std::size_t n) {
    std::string out;
    out.reserve(unit.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += unit;
    return out;
}

// A1 refers to item 0 of the shared strings. This must stay above long_cells, whose initialiser
// copies it.
const std::string shared_a1 = worksheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)");

struct LongCell {
    const char* name;
    std::string sheet_xml;
    std::string shared_strings;
    std::string expected;  // the text of A1
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of
// strings tens of thousands of characters long.
void PrintTo(const LongCell& c, std::ostream* out) { *out << c.name; }

// The limit applies to joined, decoded text. Ten runs of 5000 are cut 2767 characters into the
// seventh. Each 😀 takes two UTF-16 units, so 16383 of them use 32766 and the one unit left cannot
// hold half a character. Each _x0041_ counts as one character, not seven.
const LongCell long_cells[] = {
    {"InlineTextKeepsItsFirstCharacters",
     worksheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + times("a", 40000) +
               "</t></is></c></row>"),
     "", times("a", 32767)},
    {"InlineRunsAreCappedJoined",
     worksheet(R"(<row r="1"><c r="A1" t="inlineStr"><is>)" +
               times("<r><t>" + times("b", 5000) + "</t></r>", 10) + "</is></c></row>"),
     "", times("b", 32767)},
    {"FormulaStringIsCapped",
     worksheet(R"(<row r="1"><c r="A1" t="str"><f>X</f><v>)" + times("c", 40000) +
               "</v></c></row>"),
     "", times("c", 32767)},
    {"TextOfExactlyTheLimitStaysWhole", shared_a1, sst("<si><t>" + times("d", 32767) + "</t></si>"),
     times("d", 32767)},
    {"SharedChineseCountsCharactersNotBytes", shared_a1,
     sst("<si><t>" + times("中", 40000) + "</t></si>"), times("中", 32767)},
    {"CharacterOutsideTheBasicPlaneCountsTwiceAndIsNotSplit", shared_a1,
     sst("<si><t>" + times("😀", 20000) + "</t></si>"), times("😀", 16383)},
    {"EscapesCountAsTheCharactersTheyStandFor", shared_a1,
     sst("<si><t>" + times("_x0041_", 40000) + "</t></si>"), times("A", 32767)},
};

class LongCells : public ::testing::TestWithParam<LongCell> {};

TEST_P(LongCells, GiveTheFirst32767Characters) {
    const auto& c = GetParam();
    Workbook book(writeTempZip(workbookParts(c.sheet_xml, c.shared_strings)));
    const auto block = book.readBlock(0, CellRef{1, 1}, CellRef{1, 1});
    ASSERT_EQ(block.rowCount(), 1u);
    const std::string text(block.row(0).cells[0].text);
    // Sizes are in UTF-8 bytes, so 32767 three-byte characters make 98301. The size is compared
    // first for a readable failure; the text check below uses EXPECT_TRUE to keep both strings out
    // of the log.
    EXPECT_EQ(text.size(), c.expected.size());
    EXPECT_TRUE(text == c.expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, LongCells, ::testing::ValuesIn(long_cells),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Work that once took GBs runs in a child whose address space may grow by this much.
constexpr Limits memory_limits{20, std::uint64_t{256} << 20};

TEST(SharedStringsBudget, FloodOfEmptyItemsIsRefusedWithinTheBudget) {
    // 50 million <si/> deflate to a few hundred KB; the one sheet can refer to a handful.
    auto parts = workbookParts(shared_a1, sst(""));
    // Relies on workbookParts putting the shared strings last; the reference edits that part in
    // place.
    auto& strings = parts.back();
    strings.text = sst("");
    // The closing tag is cut off here and comes back as the tail, so the repeated items land
    // inside the sst element.
    strings.text.resize(strings.text.size() - std::string("</sst>").size());
    strings.unit = "<si/>";
    strings.repeat = 50'000'000;
    strings.tail = "</sst>";
    // The zip is written before runLimited, so its cost does not count against the limits.
    const auto path = writeTempZip(parts);
    const auto outcome = runLimited(memory_limits, [&] {
        Workbook book(path);
        render(book, 0, Area::usedRange());
    });
    // The prefix tells an exception with a message from the other outcomes, such as "out of
    // memory" or "CPU time limit", which would mean the table was not refused in time.
    EXPECT_NE(outcome.find("threw: "), std::string::npos) << outcome;
    EXPECT_NE(outcome.find("the shared-strings table holds more items than the workbook's sheets "
                           "can refer to"),
              std::string::npos)
        << outcome;
    EXPECT_NE(outcome.find("sharedStrings.xml"), std::string::npos) << outcome;
}

TEST(SharedStringsBudget, OneHugeStringCostsNoMoreThanACell) {
    // About 200 MB of text in runs of 64 KB, as one item.
    const std::string run = "<r><t>" + std::string(64 * 1024, 'e') + "</t></r>";
    auto parts = workbookParts(shared_a1, sst(""));
    auto& strings = parts.back();
    strings.text =
        std::string(R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns=")") + main_ns + "\"><si>";
    strings.unit = run;
    strings.repeat = 3200;
    strings.tail = "</si></sst>";
    const auto path = writeTempZip(parts);
    const auto outcome = runLimited(memory_limits, [&] {
        Workbook book(path);
        const auto block = book.readBlock(0, CellRef{1, 1}, CellRef{1, 1});
        // An EXPECT failing in a forked child would not reach the parent's results, so a mismatch
        // is thrown and comes back as the outcome.
        if (block.row(0).cells[0].text != std::string(32767, 'e'))
            throw std::runtime_error("A1 is not the first 32,767 characters");
    });
    // An empty outcome means the work ended without an exception and within the limits.
    EXPECT_EQ(outcome, "");
}

TEST(SharedStringsBudget, LargeSheetsAllowALargeTable) {
    // Sheets that refer to many items allow a table of as many: 1.5 million items, one per cell.
    std::string items;
    items.reserve(1'500'000 * 5);
    for (int i = 0; i < 1'500'000; ++i) items += "<si/>";
    // The empty items take indexes 0 to 1499999, so "last" is item 1500000, the one the final row
    // refers to.
    auto parts = workbookParts(shared_a1, sst(items + "<si><t>last</t></si>"));
    auto& sheet = parts[3];
    // Cuts the closing tags so that rows can be appended; this needs worksheet("") to end in
    // exactly that text.
    sheet.text = worksheet("").substr(
        0, worksheet("").size() - std::string("</sheetData></worksheet>").size());
    sheet.unit = R"(<row><c t="s"><v>0</v></c></row>)";
    sheet.repeat = 1'000'000;
    sheet.tail = R"(<row><c t="s"><v>1500000</v></c></row></sheetData></worksheet>)";
    Workbook book(writeTempZip(parts));
    // The rows carry no r attribute, so position comes from order: after 1,000,000 repeated rows
    // the final one is row 1000001.
    const auto block = book.readBlock(0, CellRef{1000001, 1}, CellRef{1000001, 1});
    EXPECT_EQ(block.row(0).cells[0].text, "last");
}

}  // namespace
}  // namespace tabulon::xlsx::testing
