/*
 * Produces the XML of the workbook's parts as strings and keeps no state. fixedParts returns the
 * small parts whole, while the sheet comes in pieces that the caller joins in order: sheetHead,
 * sheetBodyStart, the rows with their cells, sheetTail. Each piece leaves elements open that a
 * later one closes, so none is well-formed alone. The parts name one another by path and
 * relationship id, so a change to one of these strings usually needs a matching change in another.
 */
#include "workbook_parts.h"

#include <array>

#include "base/cell_grid.h"
#include "cell_text_scan.h"

namespace tabulon::workbook {

namespace {

constexpr std::string_view kProlog =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kMainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelationshipNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kLargestRange = "A1:XFD1048576";

// Gives a std::string so that the callers can join literals to it with +.
std::string prolog() { return std::string(kProlog); }

// Escapes for an attribute value in double quotes (the sheet title; its characters are checked
// before it gets here).
std::string attributeText(std::string_view text) {
    // An apostrophe may stand as it is, because the value is put in double quotes. Bytes of
    // multi-byte characters are all 0x80 or higher and pass through unchanged: "A&B" becomes
    // "A&amp;B".
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// What a byte of cell text needs: 0 nothing, 1 an XML escape, 2 the _xHHHH_ form (a control
// character XML 1.0 cannot hold), 3 a character reference (CR, which an XML reader would
// otherwise turn into a line feed).
constexpr std::array<std::uint8_t, 256> kByteClass = [] {
    std::array<std::uint8_t, 256> table{};
    // The whole range is marked first, and tab, line feed and CR are then set apart, so these
    // lines must stay in this order. Bytes from 0x80 up keep 0, which lets UTF-8 text through.
    for (int c = 0; c < 0x20; ++c) table[static_cast<std::size_t>(c)] = 2;
    table['\t'] = 0;
    table['\n'] = 0;
    table['\r'] = 3;
    table['&'] = 1;
    table['<'] = 1;
    // XML forbids the sequence "]]>" in text, so > is escaped wherever it occurs. Quotes need
    // nothing inside an element.
    table['>'] = 1;
    return table;
}();

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Copies the text in runs between the bytes that need a replacement. For "a<b" the search stops at
// 1, "a" and "&lt;" are appended, run becomes 2, and the last append adds "b".
void appendCellText(std::string& xml, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::size_t run = 0;  // start of the bytes not yet appended
    for (std::size_t i = findByteNeedingCare(text, 0); i < text.size();
         i = findByteNeedingCare(text, i + 1)) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        const std::uint8_t kind = kByteClass[byte];
        // The search may stop at a byte that needs no change; run stays where it is, so the byte
        // goes out with the next run.
        if (kind == 0) continue;
        xml.append(text.data() + run, i - run);
        run = i + 1;
        switch (kind) {
            case 1:
                xml += byte == '&' ? "&amp;" : byte == '<' ? "&lt;" : "&gt;";
                break;
            case 2:
                // Only bytes below 0x20 have this class, so the first two hex digits are always
                // 00: byte 0x0B becomes "_x000B_".
                xml += "_x00";
                xml += kHex[byte >> 4];
                xml += kHex[byte & 0xF];
                xml += '_';
                break;
            default:
                xml += "&#13;";
        }
    }
    // The rest after the last replacement, or the whole text when there was none.
    xml.append(text.data() + run, text.size() - run);
}

// Default gives a type by file extension and Override by part name. The names here begin with a
// slash, unlike the entry names in fixedParts, but must otherwise agree with them and with the
// sheet's entry.
std::string contentTypesXml() {
    return prolog() +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" "
           "ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
           "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
           "ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
           "<Override PartName=\"/xl/styles.xml\" "
           "ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
           "</Types>";
}

// Where a reader starts: it leads from the package to the workbook part. Target is relative to the
// package's root.
std::string packageRelationshipsXml() {
    return prolog() +
           "<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"" +
           std::string(kRelationshipNamespace) +
           "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
}

// The r:id must be the Id that workbookRelationshipsXml gives the sheet, rId1. The title is the
// only text here that comes from outside, hence the escaping.
std::string workbookXml(std::string_view sheetTitle) {
    return prolog() + "<workbook xmlns=\"" + std::string(kMainNamespace) + "\" xmlns:r=\"" +
           std::string(kRelationshipNamespace) +
           "\"><bookViews><workbookView/></bookViews><sheets><sheet name=\"" +
           attributeText(sheetTitle) + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}

// The targets are relative to xl/, the folder of workbook.xml, and not to the folder that holds
// this part.
std::string workbookRelationshipsXml() {
    const std::string type = std::string(kRelationshipNamespace) + "/";
    return prolog() +
           "<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"" +
           type +
           "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
           "<Relationship Id=\"rId2\" Type=\"" +
           type + "styles\" Target=\"styles.xml\"/></Relationships>";
}

// The cells name no style, so they take the first cellXfs entry, which points at font, fill and
// border 0. Each count must match the number of elements inside. Excel reserves the first two
// fills for none and gray125, so a new fill belongs after them.
std::string stylesXml() {
    return prolog() + "<styleSheet xmlns=\"" + std::string(kMainNamespace) +
           "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/>"
           "<family val=\"2\"/></font></fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
           "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
           "</borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
           "borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
           "xfId=\"0\"/></cellXfs>"
           "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
           "</cellStyles></styleSheet>";
}

}  // namespace

// The sheet is not in this list, because its XML is streamed, but the content types and the
// workbook's relationships already refer to it.
std::vector<FixedPart> fixedParts(std::string_view sheetTitle) {
    return {{"[Content_Types].xml", contentTypesXml()},
            {"_rels/.rels", packageRelationshipsXml()},
            {"xl/workbook.xml", workbookXml(sheetTitle)},
            {"xl/_rels/workbook.xml.rels", workbookRelationshipsXml()},
            {"xl/styles.xml", stylesXml()}};
}

std::string sheetHead(std::string_view range) {
    std::string head = prolog() + "<worksheet xmlns=\"" + std::string(kMainNamespace) +
                       "\" xmlns:r=\"" + std::string(kRelationshipNamespace) +
                       "\"><dimension ref=\"" + std::string(range) + "\"/>";
    head.append(kLargestRange.size() - range.size(), ' ');
    return head;
}

std::size_t sheetHeadSize() { return sheetHead(kLargestRange).size(); }

// Goes on inside the worksheet element that sheetHead opened and leaves sheetData open for the
// rows. The schema fixes the order of these elements, so a new one has to go in its proper place.
std::string_view sheetBodyStart() {
    return "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
           "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>";
}

// Closes sheetData and worksheet; the last row must have been closed before.
std::string_view sheetTail() {
    return "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
           "header=\"0.3\" footer=\"0.3\"/></worksheet>";
}

std::string rangeReference(std::uint64_t firstRow, std::size_t firstColumn, std::uint64_t lastRow,
                           std::size_t lastColumn) {
    // Rows count from 1, so 0 stands for a sheet without cells; the other arguments are then
    // ignored.
    if (firstRow == 0) return "A1";
    // Rows come counted from 1 and columns from 0, so only the column is raised: rows 2 to 5 with
    // columns 1 to 3 give "B2:D5".
    auto cell = [](std::uint64_t row, std::size_t column) {
        return cellName(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column + 1));
    };
    std::string first = cell(firstRow, firstColumn);
    if (firstRow == lastRow && firstColumn == lastColumn) return first;
    return first + ":" + cell(lastRow, lastColumn);
}

// The text stands in the cell itself and not in a table of shared strings, so a cell can be
// written out without remembering earlier ones. The reference goes in unescaped and must be plain
// letters and digits.
void appendInlineStringCell(std::string& xml, std::string_view reference, std::string_view text) {
    xml += "<c r=\"";
    xml += reference;
    // Excel keeps leading and trailing white space only where the element says so.
    const bool preserve = !text.empty() && (isXmlSpace(text.front()) || isXmlSpace(text.back()));
    // Both forms close the r attribute that was opened above and leave is and t open for the text.
    xml += preserve ? "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                    : "\" t=\"inlineStr\"><is><t>";
    appendCellText(xml, text);
    xml += "</t></is></c>";
}

}  // namespace tabulon::workbook
