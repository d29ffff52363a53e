// Each case is one small workbook showing one form a worksheet may take, and the rows of its
// used range as the reader must deliver them.
#include <gtest/gtest.h>

#include "workbook_fixture.h"

namespace tabulon::xlsx::testing {
namespace {

// The sst() helper, date_styles and the cases that write their own root element paste this in
// between literals, since a raw literal cannot take a value. The StrictNamespace case spells out
// its own URI instead, so changing this constant leaves that case as it is.
constexpr const char* main_ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Wraps si elements into a complete shared strings part. A cell with t="s" refers to them by
// position counted from zero, so the order of the items decides what each cell shows: <v>1</v>
// picks the second si.
std::string sst(const std::string& items) {
    // The raw literal stops right after the opening quote of xmlns, and the "\">" behind main_ns
    // closes both the attribute and the tag. The std::string around the first literal is needed
    // because two character pointers cannot be added.
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns=")") + main_ns + "\">" +
           items + "</sst>";
}

// Styles: 0 General, 1 built-in date 14, 2 custom date code, 3 custom code with quoted letters
// only, 4 East Asian built-in 31 (written without a code), 5 elapsed time [h]:mm (a duration).
const std::string date_styles =
    std::string(R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns=")") + main_ns + "\">" +
    R"(<numFmts count="3"><numFmt numFmtId="164" formatCode="yyyy\-mm\-dd"/><numFmt numFmtId="165" formatCode="0.00&quot;h&quot;"/>)"
    R"(<numFmt numFmtId="166" formatCode="[h]:mm"/></numFmts>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>)"
    R"(<cellXfs count="6"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="31"/><xf numFmtId="166"/></cellXfs></styleSheet>)";

// The table fills this by position. The sheet, shared strings, styles and expected text are all
// std::string, so two of them swapped in a case still compile and show up only as a failing test.
struct ReaderCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits only; GoogleTest rejects spaces and punctuation there.
    const char* name;
    // The whole worksheet part, root element included. Most cases get it from worksheet(); those
    // about prefixes and namespaces write the root themselves, because the root is what they test.
    std::string sheet_xml;
    // When empty, the workbook is written with neither the part nor its relationship, which
    // differs from a part holding no items.
    std::string shared_strings;
    // When empty, the part and its relationship are left out as well. Otherwise a cell's s
    // attribute counts the cellXfs entries from zero, so with date_styles s="4" means the entry
    // with number format 31.
    std::string styles;
    // The first line gives the first and last column, then comes one line per row: its number, a
    // colon and the cells parted by bars. A mark before the text tells the kind: # number, #d
    // date, #t duration, ' text, ? boolean, ! error, @ ISO date. A blank cell has no mark, so
    // "2:||#3|#4" is row 2 with A and B blank.
    std::string expected;  // render() of the used range
};

// Holds no state: every case writes and opens a workbook of its own, so nothing the reader
// remembers of one sheet can reach another case.
class ReaderCases : public ::testing::TestWithParam<ReaderCase> {};

// Goes the whole way from a zip file on disk to the delivered rows. One string comparison covers
// the column range, row numbers, blanks, kinds and texts together.
TEST_P(ReaderCases, DeliversUsedRange) {
    const auto& c = GetParam();
    Workbook book(writeTempZip(workbookParts(c.sheet_xml, c.shared_strings, c.styles)));
    // Sheets are counted from zero, and the fixture's workbook has just one.
    EXPECT_EQ(render(book, 0, Area::usedRange()), c.expected);
}

// The entries use date_styles while they are built, so that string must stay defined above them:
// objects of one file are initialised in order of definition. In RowsAndCellsWithoutReferences a
// row or cell without r follows its predecessor: C2 puts the next cell in column 4, which widens
// the range to 1-4, and row 3 is padded to "#5|||". In
// UsedRangeIsBoundingBoxOfValuesNotStyledCells the styled A1 and Z1 and the empty string in A9 do
// not count, so B2 and C3 alone give columns 2-3 and rows 2-3.
const ReaderCase reader_cases[] = {
    {"NumbersKeepTheirStoredText",
     worksheet(
         R"(<row r="1"><c r="A1"><v>12</v></c><c r="B1"><v>0.1</v></c><c r="C1" t="n"><v>-1E-3</v></c><c r="D1"><v>697.6900000000001</v></c></row>)"),
     "", "", "start:1-4\n1:#12|#0.1|#-1E-3|#697.6900000000001\n"},
    {"SharedStringsJoinRunsAndDropPhonetics",
     worksheet(
         R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c></row>)"),
     sst(R"(<si><t>plain</t></si><si><r><t>ri</t></r><r><rPr><b/></rPr><t xml:space="preserve">ch </t></r><rPh sb="0" eb="1"><t>ルビ</t></rPh><phoneticPr fontId="1"/></si><si><t>中文</t><rPh sb="0" eb="2"><t>ちゅうぶん</t></rPh></si>)"),
     "", "start:1-3\n1:'plain|'rich |'中文\n"},
    {"InlineStringsPlainRichAndPhonetic",
     worksheet(
         R"(<row r="1"><c r="A1" t="inlineStr"><is><t>in</t></is></c><c r="B1" t="inlineStr"><is><r><t>a</t></r><r><t>b</t></r><rPh><t>x</t></rPh></is></c></row>)"),
     "", "", "start:1-2\n1:'in|'ab\n"},
    {"BooleanErrorFormulaStringAndIsoDate",
     worksheet(
         R"(<row r="1"><c r="A1" t="b"><v>1</v></c><c r="B1" t="b"><v>0</v></c><c r="C1" t="e"><v>#DIV/0!</v></c><c r="D1" t="str"><f>A1&amp;"x"</f><v>TRUEx</v></c><c r="E1" t="d"><v>2020-01-02T03:04:05</v></c></row>)"),
     "", "", "start:1-5\n1:?1|?0|!#DIV/0!|'TRUEx|@2020-01-02T03:04:05\n"},
    {"FormulaGivesStoredValueOrNothing",
     worksheet(
         R"(<row r="1"><c r="A1"><f>1+1</f><v>2</v></c><c r="B1"><f>A1*2</f></c><c r="C1"><v>3</v></c></row>)"),
     "", "", "start:1-3\n1:#2||#3\n"},
    {"EscapesDecodedInSharedInlineAndFormulaStrings",
     worksheet(
         R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>x_x000D_y</t></is></c><c r="C1" t="str"><v>_x005F_x000D_</v></c><c r="D1" t="inlineStr"><is><t>_xD83D__xDE00_</t></is></c></row>)"),
     sst("<si><t>a_x000D_&#10;b</t></si>"), "",
     "start:1-4\n1:'a\r\nb|'x\ry|'_x000D_|'\xF0\x9F\x98\x80\n"},
    {"ReferencesCdataAndLineEnds",
     worksheet("<row r=\"1\"><c r=\"A1\" "
               "t=\"inlineStr\"><is><t>&lt;&amp;&gt;&quot;&apos;&#x4E2D;&#25991;</t></is></c>"
               "<c r=\"B1\" t=\"inlineStr\"><is><t><![CDATA[a<b]]>&amp;<![CDATA[]]]]></t></is></c>"
               "<c r=\"C1\" t=\"inlineStr\"><is><t>l1\r\nl2\rl3</t></is></c></row>"),
     "", "", "start:1-3\n1:'<&>\"'中文|'a<b&]]|'l1\nl2\nl3\n"},
    {"AnyNamespacePrefix",
     std::string(R"(<?xml version="1.0"?><x:worksheet xmlns:x=")") + main_ns +
         R"(" xmlns:mc="urn:other"><x:sheetData><x:row r="1"><x:c r="A1"><x:v>1</x:v></x:c><mc:c r="B1"><mc:v>9</mc:v></mc:c></x:row></x:sheetData></x:worksheet>)",
     "", "", "start:1-1\n1:#1\n"},
    {"StrictNamespace",
     R"(<worksheet xmlns="http://purl.oclc.org/ooxml/spreadsheetml/main"><sheetData><row r="2"><c r="B2"><v>5</v></c></row></sheetData></worksheet>)",
     "", "", "start:2-2\n2:#5\n"},
    {"ElementsOfOtherNamespacesIgnored",
     std::string("<worksheet xmlns=\"") + main_ns +
         R"(" xmlns:o="urn:other"><o:sheetData><row><c><v>7</v></c></row></o:sheetData><sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData></worksheet>)",
     "", "", "start:1-1\n1:#1\n"},
    {"RowsAndCellsWithoutReferences",
     worksheet(
         R"(<row><c><v>1</v></c><c><v>2</v></c></row><row><c r="C2"><v>3</v></c><c><v>4</v></c></row><row><c><v>5</v></c></row>)"),
     "", "", "start:1-4\n1:#1|#2||\n2:||#3|#4\n3:#5|||\n"},
    {"RowNumberTakenFromFirstCellWhenRowHasNone",
     worksheet(R"(<row><c r="A3"><v>1</v></c></row><row><c><v>2</v></c></row>)"), "", "",
     "start:1-1\n3:#1\n4:#2\n"},
    {"TagsWithSpacesQuotesAndAttributeOrder",
     worksheet("<row  r = '1' >\n<c\tt='s'\ns = \"0\"  r='A1' ><v >0</v ></c ><c r=\"B1\" t=\"n\" "
               "/></row >"),
     sst("<si><t>q</t></si>"), "", "start:1-1\n1:'q\n"},
    {"CommentsAndProcessingInstructionsSkipped",
     worksheet(
         R"(<!-- c --><row r="1"><?pi data?><c r="A1"><!-- <c r="B1"><v>9</v></c> --><v>1<!--x-->2</v></c></row>)"),
     "", "", "start:1-1\n1:#12\n"},
    {"UsedRangeIsBoundingBoxOfValuesNotStyledCells",
     worksheet(
         R"(<row r="1"><c r="A1" s="1"/><c r="Z1" s="1"></c></row><row r="2"><c r="B2"><v>1</v></c></row><row r="3"><c r="C3" t="s"><v>0</v></c></row><row r="9"><c r="A9" t="inlineStr"><is><t></t></is></c></row>)",
         R"(<dimension ref="A1:Z9"/>)"),
     sst("<si><t>s</t></si>"), "", "start:2-3\n2:#1|\n3:|'s\n"},
    {"StaleDimensionDoesNotLoseValues",
     worksheet(R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="3"><c r="C3"><v>3</v></c></row>)",
               R"(<dimension ref="A1"/>)"),
     "", "", "start:1-3\n1:#1||\n2:||\n3:||#3\n"},
    {"AbsurdDimensionGivesOnlyTheValues",
     worksheet(R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c></row>)",
               R"(<dimension ref="A1:XFD1048576"/>)"),
     "", "", "start:1-2\n1:#1|#2\n"},
    {"ExactDimensionReadInOnePass",
     worksheet(R"(<row r="2"><c r="B2"><v>1</v></c></row><row r="4"><c r="C4"><v>2</v></c></row>)",
               R"(<dimension ref="B2:C4"/>)"),
     "", "", "start:2-3\n2:#1|\n3:|\n4:|#2\n"},
    {"DateFormatsBuiltInCustomEastAsianAndElapsed",
     worksheet(
         R"(<row r="1"><c r="A1" s="1"><v>43831</v></c><c r="B1" s="2"><v>1.5</v></c><c r="C1" s="3"><v>2</v></c><c r="D1" s="4"><v>3</v></c><c r="E1" s="5"><v>0.5</v></c><c r="F1" s="99"><v>4</v></c><c r="G1" s="1" t="s"><v>0</v></c></row>)"),
     sst("<si><t>t</t></si>"), date_styles, "start:1-7\n1:#d43831|#d1.5|#2|#d3|#t0.5|#4|'t\n"},
    {"RowsOutOfOrderDeliveredInOrder",
     worksheet(
         R"(<row r="3"><c r="A3"><v>3</v></c></row><row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="B2"><v>2</v></c></row>)"),
     "", "", "start:1-2\n1:#1|\n2:|#2\n3:#3|\n"},
    {"RowsOutOfOrderKeepTheirNumberForms",
     worksheet(
         R"(<row r="2"><c r="A2" s="1"><v>2</v></c><c r="B2" s="5"><v>2.5</v></c></row><row r="1"><c r="A1" s="5"><v>1</v></c><c r="B1"><v>3</v></c></row>)"),
     "", date_styles, "start:1-2\n1:#t1|#3\n2:#d2|#t2.5\n"},
    {"CellsOutOfOrderInARowPlacedByColumn",
     worksheet(R"(<row r="1"><c r="C1"><v>3</v></c><c r="A1"><v>1</v></c></row>)"), "", "",
     "start:1-3\n1:#1||#3\n"},
    {"EmptySharedStringValueIsEmpty",
     worksheet(
         R"(<row r="1"><c r="A1" t="s"><v/></c><c r="B1" t="s"><v>0</v></c><c r="C1"><v>1</v></c></row>)"),
     sst("<si><t/></si>"), "", "start:3-3\n1:#1\n"},
    {"NonNumericTextInNumberCellKeptAsText",
     worksheet(R"(<row r="1"><c r="A1"><v>abc</v></c><c r="B1"><v> 42 </v></c></row>)"), "", "",
     "start:1-2\n1:'abc|#42\n"},
    {"LowerCaseReferences", worksheet(R"(<row r="2"><c r="b2"><v>1</v></c></row>)"), "", "",
     "start:2-2\n2:#1\n"},
    {"SheetWithoutValuesGivesNoRows",
     worksheet(R"(<row r="1"><c r="A1" s="3"/></row>)", R"(<dimension ref="A1"/>)"), "", "",
     "start:0-0\n"},
    {"SelfClosingSheetData",
     std::string("<worksheet xmlns=\"") + main_ns + "\"><sheetData/></worksheet>", "", "",
     "start:0-0\n"},
};

// The lambda names each test after its case, so a failure reads
// Forms/ReaderCases.DeliversUsedRange/StrictNamespace rather than ending in an index.
INSTANTIATE_TEST_SUITE_P(Forms, ReaderCases, ::testing::ValuesIn(reader_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tabulon::xlsx::testing
