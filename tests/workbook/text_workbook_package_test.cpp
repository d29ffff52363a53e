/*
 * Writes workbooks to the temporary folder through TextWorkbookPackage and checks them from two
 * sides. The package parts are taken out of the zip and parsed with expat, which shows that they
 * are well-formed and that the dimension and the sheet name are as expected. The cells are read
 * back with a workbook reader and compared with what went in. Both ways start at writePackage,
 * which appends the cells in the order given and finishes the package before the file is opened
 * again; the calling test removes the file.
 */
#include "text_workbook_package.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "workbook_parts.h"
#include "xlsx_cells.h"
#include "zip_entry.h"

namespace tabulon::workbook {
namespace {

namespace fs = std::filesystem;

// Each part listed here must be present in the package; a part that is not listed is not checked.
const std::vector<std::string> kParts = {"[Content_Types].xml", "_rels/.rels",
                                         "xl/workbook.xml",     "xl/_rels/workbook.xml.rels",
                                         "xl/styles.xml",       std::string(kSheetPartName)};

// Parses xml with expat; returns the error text, empty when it is well-formed. Collects the
// attributes of the first element named elementName.
struct ExpatCheck {
    std::string elementName;
    std::map<std::string, std::string> attributes;
    // Set at the first match, so that later elements of the same name do not overwrite its
    // attributes. It is not reset, so each parse needs a fresh ExpatCheck.
    bool found = false;
};

std::string expatError(const std::string& xml, ExpatCheck& check) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &check);
    // Expat takes a plain function pointer, so the lambda captures nothing and reaches the check
    // through the user data.
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char* name, const XML_Char** atts) {
        auto* c = static_cast<ExpatCheck*>(data);
        if (c->found || name != c->elementName) return;
        c->found = true;
        // Expat passes names and values in turn, ended by a null pointer: atts[0] is a name and
        // atts[1] its value.
        for (int i = 0; atts[i] != nullptr; i += 2) c->attributes[atts[i]] = atts[i + 1];
    });
    std::string error;
    // The whole text goes in at once and is marked as final, which makes a document that ends too
    // early an error.
    if (XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE) != XML_STATUS_OK) {
        // Code and line number are read from the parser, so this has to come before it is freed.
        error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                std::to_string(XML_GetCurrentLineNumber(parser));
    }
    XML_ParserFree(parser);
    return error;
}

// Rows count from 1 and columns from 0: {3, 1} is the cell B3.
struct Cell {
    std::uint64_t row;
    std::size_t column;
    std::string text;
};

// The name becomes part of the file's name, so tests that may run at the same time need different
// ones.
fs::path writePackage(const std::string& name, const std::string& title,
                      const std::vector<Cell>& cells) {
    const fs::path path = fs::temp_directory_path() / ("tabulon_package_" + name + ".xlsx");
    TextWorkbookPackage package(path, title);
    for (const Cell& cell : cells) package.appendCell(cell.row, cell.column, cell.text);
    package.finish();
    // The package is destroyed on return, so the caller opens the file after its writer is gone.
    return path;
}

struct DimensionCase {
    const char* label;
    std::vector<Cell> cells;
    std::string range;
};

class SheetDimension : public ::testing::TestWithParam<DimensionCase> {};

// The title holds characters that XML must escape inside an attribute; expat decodes them, so the
// name has to come back exactly as given.
TEST_P(SheetDimension, EveryPartIsWellFormedAndTheRangeIsTheCells) {
    const DimensionCase& c = GetParam();
    const fs::path path = writePackage(c.label, "T & <\"x\">", c.cells);
    for (const std::string& part : kParts) {
        std::optional<std::string> xml = testdoubles::readZipEntry(path.string(), part);
        ASSERT_TRUE(xml) << part;
        // Outside the sheet part the search is for "sheet", whose name attribute is looked at in
        // xl/workbook.xml alone.
        ExpatCheck check{part == kSheetPartName ? "dimension" : "sheet", {}, false};
        EXPECT_EQ(expatError(*xml, check), "") << part;
        if (part == kSheetPartName) {
            EXPECT_EQ(check.attributes["ref"], c.range);
        }
        if (part == "xl/workbook.xml") {
            EXPECT_EQ(check.attributes["name"], "T & <\"x\">");
        }
    }
    fs::remove(path);
}

// The range spans all cells, not the first to the last: in "B2:E7" the left column comes from row
// 5 and the right one from row 2. Column 16,383, counted from 0, is XFD. Without cells the range
// is A1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SheetDimension,
    ::testing::Values(DimensionCase{"no_cells", {}, "A1"},
                      DimensionCase{"one_cell", {{3, 1, "x"}}, "B3"},
                      DimensionCase{"rows_of_different_widths",
                                    {{2, 3, "a"}, {2, 4, "b"}, {5, 1, "c"}, {7, 2, "d"}},
                                    "B2:E7"},
                      DimensionCase{"largest_sheet",
                                    {{1, 0, "first"}, {1'048'576, 16'383, "last"}},
                                    "A1:XFD1048576"},
                      DimensionCase{"texts_xml_cannot_hold_as_they_are",
                                    {{1, 0, "<&>\"'"},
                                     {1, 1, "\x01\x08\x0B\x0C\x0E\x1F"},
                                     {1, 2, "cr\r\nlf"},
                                     {2, 0, " both ends\t"},
                                     {2, 1, std::string("nul\0", 4)}},
                                    "A1:C2"}),
    [](const auto& param) { return std::string(param.param.label); });

// Cells never appended come back as empty texts when a later cell of the row exists, as in the
// middle of row 2 and at the start of row 3.
TEST(SheetXml, CellTextsComeBackThroughAnXmlReader) {
    const std::vector<Cell> cells = {{1, 0, "<&>\"'"},   {1, 1, "\x01\x1F|\x7F"},
                                     {1, 2, "cr\r\nlf"}, {2, 0, " both ends\t"},
                                     {2, 2, "中文"},     {3, 1, "\n"}};
    const fs::path path = writePackage("texts", "Sheet1", cells);
    const testdoubles::Rows rows = testdoubles::readWorkbook(path).rows;
    const testdoubles::Rows expected = {
        {"<&>\"'", "\x01\x1F|\x7F", "cr\r\nlf"}, {" both ends\t", "", "中文"}, {"", "\n"}};
    EXPECT_EQ(rows, expected);
    fs::remove(path);
}

TEST(SheetXml, ASheetOfManyBlocksComesBackInOrder) {
    // About 14 MB of sheet XML: blocks deflated on several threads, written in sheet order.
    std::vector<Cell> cells;
    testdoubles::Rows expected;
    for (std::uint64_t row = 1; row <= 60'000; ++row) {
        expected.emplace_back();
        for (std::size_t column = 0; column < 5; ++column) {
            // Each number occurs once (row 1 holds 5 to 9, row 2 holds 10 to 14), so a block lost,
            // doubled or out of place shows in the comparison.
            cells.push_back({row, column, std::to_string(row * 5 + column) + "单元"});
            expected.back().push_back(cells.back().text);
        }
    }
    const fs::path path = writePackage("many_blocks", "Sheet1", cells);
    EXPECT_EQ(testdoubles::readWorkbook(path).rows, expected);
    fs::remove(path);
}

}  // namespace
}  // namespace tabulon::workbook
