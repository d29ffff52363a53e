/*
 * Turns shared-strings XML into one byte buffer plus the end offset of each item. parse reads a
 * whole part through readItems, while the piecewise reader calls mapNamespaces, readItems and
 * append itself, each piece filling a table of its own. An item's text gathers in a scratch string
 * and reaches the buffer only when its <si> closes, so an item cut off by the end of the input is
 * not added.
 */
#include "model/shared_strings.h"

#include "base/xlsx_error.h"
#include "model/cell_text_limit.h"
#include "xml/namespaces.h"
#include "xml/text_escapes.h"
#include "xml/xml_scanner.h"

namespace tabulon::xlsx {
namespace {
constexpr int main_ns = 1;
}

XlsxError SharedStrings::tooManyItems(std::size_t max_entries) {
    return XlsxError(ErrorKind::bad_content,
                     "the shared-strings table holds more items than the workbook's sheets can "
                     "refer to (" +
                         std::to_string(max_entries) + ")");
}

SharedStrings SharedStrings::parse(ByteSource& source, std::size_t max_entries) {
    XmlScanner xml(source);
    mapNamespaces(xml);
    SharedStrings table;
    table.readItems(xml, max_entries, 0);
    return table;
}

void SharedStrings::mapNamespaces(XmlScanner& xml) {
    xml.mapNamespace(ns::main_transitional, main_ns);
    xml.mapNamespace(ns::main_strict, main_ns);
}

bool SharedStrings::readItems(XmlScanner& xml, std::size_t max_entries, std::size_t root_depth) {
    std::string item;
    bool root_closed = false;
    // Depth of the <si> being read (0: none) and of the <t> whose text counts (0: none).
    std::size_t si_depth = 0;
    std::size_t t_depth = 0;
    for (;;) {
        switch (xml.next()) {
            case XmlScanner::Token::start_element: {
                const bool main = xml.ns() == main_ns;
                const auto local = xml.localName();
                if (main && local == "si" && si_depth == 0) {
                    si_depth = xml.depth();
                    item.clear();
                } else if (si_depth != 0 && main && local == "rPh") {
                    // The <t> inside a phonetic run would otherwise be joined to the item's text.
                    xml.skipElement();
                } else if (si_depth != 0 && main && local == "t" && t_depth == 0) {
                    t_depth = xml.depth();
                }
                break;
            }
            case XmlScanner::Token::end_element:
                if (t_depth != 0 && xml.depth() == t_depth) {
                    t_depth = 0;
                } else if (si_depth != 0 && xml.depth() == si_depth) {
                    si_depth = 0;
                    // Tested before the item is added: with max_entries 2, the third <si> throws
                    // as it closes, even if it is empty.
                    if (ends_.size() == max_entries) throw tooManyItems(max_entries);
                    const std::size_t begin = bytes_.size();
                    // Decoding waits for the joined item, so an escape split between two text
                    // tokens is still whole here; the cap then counts decoded characters from
                    // begin on and leaves earlier items alone.
                    appendUnescaped(bytes_, item);
                    capCellText(bytes_, begin);
                    ends_.push_back(bytes_.size());
                } else if (xml.depth() == root_depth) {
                    root_closed = true;
                }
                break;
            case XmlScanner::Token::text:
                if (t_depth != 0) appendWithinCellLimit(item, xml.text());
                break;
            case XmlScanner::Token::end_of_document:
                bytes_.shrink_to_fit();
                return root_closed;
        }
    }
}

void SharedStrings::append(const SharedStrings& later) {
    // Taken before the bytes are joined, since later's ends count from its own start: after 10
    // bytes here, its ends 3 and 7 become 13 and 17.
    const std::uint64_t before = bytes_.size();
    bytes_ += later.bytes_;
    for (const std::uint64_t end : later.ends_) ends_.push_back(before + end);
}

}  // namespace tabulon::xlsx
