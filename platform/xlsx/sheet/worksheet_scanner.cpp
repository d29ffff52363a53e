#include "sheet/worksheet_scanner.h"

#include "base/xlsx_error.h"
#include "model/cell_text_limit.h"
#include "xml/namespaces.h"
#include "xml/text_escapes.h"

namespace tabulon::xlsx {
namespace {

constexpr int main_ns = 1;

// Far beyond what Excel writes (32,767 characters per cell), low enough to keep a row's memory
// bounded whatever the file claims.
constexpr std::size_t max_row_text_bytes = std::size_t{256} << 20;

}  // namespace

enum class WorksheetScanner::CellType : std::uint8_t {
    number,
    shared,
    formula_string,
    inline_string,
    boolean,
    error,
    date,
    other
};

WorksheetScanner::CellType WorksheetScanner::cellType(std::string_view t) {
    if (t.empty() || t == "n") return CellType::number;
    if (t == "s") return CellType::shared;
    if (t == "str") return CellType::formula_string;
    if (t == "inlineStr") return CellType::inline_string;
    if (t == "b") return CellType::boolean;
    if (t == "e") return CellType::error;
    if (t == "d") return CellType::date;
    return CellType::other;
}

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Values are a few bytes long: plain loops beat the library's searches here.
std::string_view trimmed(std::string_view s) {
    std::size_t first = 0;
    std::size_t last = s.size();
    while (first < last && isSpace(s[first])) ++first;
    while (last > first && isSpace(s[last - 1])) --last;
    return s.substr(first, last - first);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number forms a worksheet stores: [+-] digits [. digits] [e [+-] digits], with
// digits on at least one side of the point.
bool isNumberText(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && isDigit(s[i])) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < n && isDigit(s[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    return i == n;
}

std::optional<std::uint32_t> parseIndex(std::string_view s) {
    if (s.empty() || s.size() > 10) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (!isDigit(c)) return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

}  // namespace

WorksheetScanner::WorksheetScanner(std::unique_ptr<ByteSource> source, const SharedStrings& strings,
                                   const Styles& styles)
    : source_(std::move(source)), xml_(*source_), strings_(strings), styles_(styles) {
    xml_.mapNamespace(ns::main_transitional, main_ns);
    xml_.mapNamespace(ns::main_strict, main_ns);
    readToSheetData();
}

WorksheetScanner::WorksheetScanner(std::unique_ptr<ByteSource> source, const SharedStrings& strings,
                                   const Styles& styles, const Continuation& at,
                                   std::uint64_t offset)
    : source_(std::move(source)),
      xml_(*source_, at.xml, offset),
      strings_(strings),
      styles_(styles),
      dimension_(at.dimension),
      in_sheet_data_(true),
      sheet_data_depth_(at.sheet_data_depth) {
    endPiece();
}

std::optional<WorksheetScanner::Continuation> WorksheetScanner::continuation() const {
    if (!in_sheet_data_) return std::nullopt;
    return Continuation{xml_.context(), sheet_data_depth_, dimension_};
}

void WorksheetScanner::endPiece() { xml_.endPieceAtDepth(sheet_data_depth_); }

void WorksheetScanner::fail(const std::string& what) const {
    throw XlsxError(ErrorKind::bad_content,
                    what + " (at byte " + std::to_string(xml_.offset()) + ")");
}

void WorksheetScanner::readToSheetData() {
    for (;;) {
        switch (xml_.next()) {
            case XmlScanner::Token::start_element: {
                if (xml_.depth() == 1) {
                    checkRoot();
                    break;
                }
                const bool main = xml_.ns() == main_ns;
                if (main && xml_.localName() == "sheetData") {
                    if (xml_.selfClosing()) {
                        xml_.next();
                        break;
                    }
                    in_sheet_data_ = true;
                    sheet_data_depth_ = xml_.depth();
                    return;
                }
                if (main && xml_.localName() == "dimension" && !dimension_) {
                    if (const auto* ref = xml_.findAttribute("ref"))
                        dimension_ = parseRect(ref->value);
                }
                xml_.skipElement();
                break;
            }
            case XmlScanner::Token::end_of_document:
                return;
            default:
                break;
        }
    }
}

void WorksheetScanner::checkRoot() const {
    // A relationship may lead to any part (the workbook, a relationships part): one that is not a
    // sheet of cells is damage, not a sheet without values.
    const auto local = xml_.localName();
    const bool main = xml_.ns() == main_ns;
    if ((main && (local == "worksheet" || local == "dialogsheet")) || local == "macrosheet") return;
    fail("the part is not a worksheet: its root element is <" + std::string(xml_.qname()) + ">");
}

void WorksheetScanner::finishDocument() {
    while (xml_.next() != XmlScanner::Token::end_of_document) {
    }
}

bool WorksheetScanner::nextRow(ScannedRow& row, Span wanted) {
    while (in_sheet_data_) {
        const auto token = xml_.next();
        if (token == XmlScanner::Token::end_element && xml_.depth() == sheet_data_depth_) {
            in_sheet_data_ = false;
            break;
        }
        if (token == XmlScanner::Token::end_of_document) break;
        if (token != XmlScanner::Token::start_element) continue;
        if (xml_.ns() != main_ns || xml_.localName() != "row") {
            xml_.skipElement();
            continue;
        }

        row.cells.clear();
        row.arena.clear();
        row.has_value = false;
        row.number_follows = false;
        row.offset = xml_.offset();
        arena_refs_.clear();
        std::optional<std::uint32_t> row_from_attribute;
        if (const auto* r = xml_.findAttribute("r")) {
            row_from_attribute = parseIndex(trimmed(r->value));
            if (!row_from_attribute || *row_from_attribute < 1 || *row_from_attribute > kMaxRows)
                fail("bad row number \"" + std::string(r->value) + "\"");
            if (!wanted.empty() &&
                (*row_from_attribute < wanted.first || *row_from_attribute > wanted.last)) {
                xml_.skipElement();  // still read, so still checked
                row.number = previous_row_ = *row_from_attribute;
                return true;
            }
        }
        std::optional<std::uint32_t> row_from_cell;
        if (!xml_.selfClosing()) {
            const std::size_t depth = xml_.depth();
            std::uint32_t previous_col = 0;
            for (;;) {
                const auto t = xml_.next();
                if (t == XmlScanner::Token::end_element && xml_.depth() == depth) break;
                if (t != XmlScanner::Token::start_element) continue;
                if (xml_.ns() == main_ns && xml_.localName() == "c") {
                    readCell(row, previous_col, row_from_cell);
                } else {
                    xml_.skipElement();
                }
            }
        } else {
            xml_.next();
        }
        row.number = row_from_attribute ? *row_from_attribute
                     : row_from_cell    ? *row_from_cell
                                        : previous_row_ + 1;
        row.number_follows = !row_from_attribute && !row_from_cell;
        if (row.number > kMaxRows) fail("more rows than a sheet can hold");
        previous_row_ = row.number;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            const std::size_t offset = arena_refs_[i];
            if (offset != std::string::npos)
                row.cells[i].cell.text =
                    std::string_view(row.arena).substr(offset, row.cells[i].cell.text.size());
        }
        return true;
    }
    finishDocument();
    return false;
}

namespace {

// The attributes of a <c> element that the reader uses: its reference, type and style.
struct CellAttributes {
    const XmlScanner::Attribute* ref = nullptr;
    const XmlScanner::Attribute* type = nullptr;
    const XmlScanner::Attribute* style = nullptr;
};

CellAttributes cellAttributes(const XmlScanner& xml) {
    CellAttributes found;
    for (const auto& a : xml.attributes()) {
        if (a.qname.size() != 1) continue;
        if (a.qname[0] == 'r')
            found.ref = &a;
        else if (a.qname[0] == 't')
            found.type = &a;
        else if (a.qname[0] == 's')
            found.style = &a;
    }
    return found;
}

}  // namespace

void WorksheetScanner::readCell(ScannedRow& row, std::uint32_t& previous_col,
                                std::optional<std::uint32_t>& row_from_cell) {
    const CellAttributes attributes = cellAttributes(xml_);
    const std::uint32_t col = cellColumn(attributes.ref, previous_col, row_from_cell);
    previous_col = col;
    // Memory per row stays bounded: a row holds at most one cell element per column, unless the
    // file repeats cells, which no writer needs to do this often.
    if (row.cells.size() >= kMaxReferenceColumn) fail("more cells in a row than a sheet can hold");
    const CellType type =
        cellType(attributes.type ? trimmed(attributes.type->value) : std::string_view());
    std::uint32_t style = 0;
    if (attributes.style) style = parseIndex(trimmed(attributes.style->value)).value_or(0);

    std::string inline_text;
    const bool has_inline = readCellChildren(type, inline_text);
    std::size_t arena_offset = std::string::npos;
    const Cell cell =
        typedCell(type, style, has_inline ? &inline_text : nullptr, row, arena_offset);
    if (row.arena.size() > max_row_text_bytes)
        fail("a row holds more than " + std::to_string(max_row_text_bytes >> 20) + " MB of text");
    if (cell.kind != CellKind::empty) row.has_value = true;
    row.cells.push_back({col, cell});
    arena_refs_.push_back(arena_offset);
}

std::uint32_t WorksheetScanner::cellColumn(const XmlScanner::Attribute* ref,
                                           std::uint32_t previous_col,
                                           std::optional<std::uint32_t>& row_from_cell) const {
    if (!ref) {
        if (previous_col + 1 > kMaxColumns)
            fail("more cells in a row than a sheet can hold: a cell after column XFD");
        return previous_col + 1;
    }
    const auto place = parseCellRef(trimmed(ref->value));
    if (!place) fail("bad cell reference \"" + std::string(ref->value) + "\"");
    if (place->col > kMaxColumns)
        fail("the cell " + std::string(trimmed(ref->value)) +
             " lies beyond column XFD, the last a sheet has");
    if (!row_from_cell) row_from_cell = place->row;
    return place->col;
}

bool WorksheetScanner::readCellChildren(CellType type, std::string& inline_text) {
    raw_.clear();
    if (xml_.selfClosing()) {
        xml_.next();
        return false;
    }
    bool has_value_element = false;
    bool has_inline = false;
    const std::size_t depth = xml_.depth();
    for (;;) {
        const auto token = xml_.next();
        if (token == XmlScanner::Token::end_element && xml_.depth() == depth) break;
        if (token != XmlScanner::Token::start_element) continue;
        const bool main = xml_.ns() == main_ns;
        if (main && xml_.localName() == "v" && !has_value_element) {
            has_value_element = true;
            readTextInto(raw_);
        } else if (main && xml_.localName() == "is" && type == CellType::inline_string) {
            has_inline = true;
            readInlineString(inline_text);
        } else {
            xml_.skipElement();
        }
    }
    return has_inline;
}

Cell WorksheetScanner::typedCell(CellType type, std::uint32_t style, const std::string* inline_text,
                                 ScannedRow& row, std::size_t& arena_offset) const {
    Cell cell;
    switch (type) {
        case CellType::number: {
            const auto v = trimmed(raw_);
            if (v.empty()) break;
            cell.kind = isNumberText(v) ? CellKind::number : CellKind::text;
            if (cell.kind == CellKind::number) cell.number_form = styles_.numberForm(style);
            arena_offset = keepInArena(row, cell, v, false);
            break;
        }
        case CellType::shared: {
            const auto v = trimmed(raw_);
            if (v.empty()) break;
            const auto index = parseIndex(v);
            if (!index || *index >= strings_.size())
                fail("shared string " + std::string(v) + " does not exist (the table holds " +
                     std::to_string(strings_.size()) + ")");
            cell.text = strings_.at(*index);
            if (!cell.text.empty()) cell.kind = CellKind::text;
            break;
        }
        case CellType::inline_string:
        case CellType::formula_string:
        case CellType::other: {
            const std::string_view v = inline_text ? std::string_view(*inline_text) : raw_;
            if (v.empty()) break;
            cell.kind = CellKind::text;
            arena_offset = keepInArena(row, cell, v, true);
            break;
        }
        case CellType::boolean: {
            const auto v = trimmed(raw_);
            if (v.empty()) break;
            if (v == "1" || v == "true") {
                cell.kind = CellKind::boolean;
                cell.text = "1";
            } else if (v == "0" || v == "false") {
                cell.kind = CellKind::boolean;
                cell.text = "0";
            } else {
                cell.kind = CellKind::text;
                arena_offset = keepInArena(row, cell, v, false);
            }
            break;
        }
        case CellType::error:
        case CellType::date: {
            const auto v = trimmed(raw_);
            if (v.empty()) break;
            cell.kind = type == CellType::error ? CellKind::error : CellKind::date_text;
            arena_offset = keepInArena(row, cell, v, false);
            break;
        }
    }
    return cell;
}

std::size_t WorksheetScanner::keepInArena(ScannedRow& row, Cell& cell, std::string_view text,
                                          bool unescape) const {
    const std::size_t offset = row.arena.size();
    if (unescape) {
        appendUnescaped(row.arena, text);
    } else {
        row.arena.append(text);
    }
    capCellText(row.arena, offset);
    // The view's data is set once the row is complete; its size is known now.
    cell.text = std::string_view(raw_.data(), row.arena.size() - offset);
    return offset;
}

void WorksheetScanner::readTextInto(std::string& out) {
    const std::size_t depth = xml_.depth();
    if (xml_.selfClosing()) {
        xml_.next();
        return;
    }
    for (;;) {
        const auto token = xml_.next();
        if (token == XmlScanner::Token::text) {
            appendWithinCellLimit(out, xml_.text());
        } else if (token == XmlScanner::Token::start_element) {
            xml_.skipElement();
        } else if (token == XmlScanner::Token::end_element && xml_.depth() == depth) {
            return;
        }
    }
}

void WorksheetScanner::readInlineString(std::string& out) {
    const std::size_t depth = xml_.depth();
    if (xml_.selfClosing()) {
        xml_.next();
        return;
    }
    for (;;) {
        const auto token = xml_.next();
        if (token == XmlScanner::Token::end_element && xml_.depth() == depth) return;
        if (token != XmlScanner::Token::start_element) continue;
        const bool main = xml_.ns() == main_ns;
        if (main && xml_.localName() == "t") {
            readTextInto(out);
        } else if (main && xml_.localName() == "r") {
            // A rich-text run: its <t> counts, its formatting does not. Descend.
            continue;
        } else {
            xml_.skipElement();
        }
    }
}

}  // namespace tabulon::xlsx
