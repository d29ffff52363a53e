/*
 * Builds the shared-strings table in one pass over the XML. Text tokens gather in item while a
 * counted <t> is open, and the end of the <si> moves them, decoded and capped, into the table's
 * single buffer. Depths recorded at the start tags pair each end tag with its element, so names
 * need no second check.
 */
#include "shared_strings.h"

#include "cell_text_limit.h"
#include "namespaces.h"
#include "text_escapes.h"
#include "xlsx_error.h"
#include "xml_scanner.h"

namespace tabulon::xlsx {
namespace {
constexpr int main_ns = 1;
}

SharedStrings SharedStrings::parse(ByteSource& source, std::size_t max_entries) {
    XmlScanner xml(source);
    xml.map_namespace(ns::main_transitional, main_ns);
    xml.map_namespace(ns::main_strict, main_ns);
    SharedStrings table;
    std::string item;
    // Depth of the <si> being read (0: none) and of the <t> whose text counts (0: none).
    std::size_t si_depth = 0;
    std::size_t t_depth = 0;
    for (;;) {
        switch (xml.next()) {
            case XmlScanner::Token::start_element: {
                const bool main = xml.ns() == main_ns;
                const auto local = xml.local_name();
                if (main && local == "si" && si_depth == 0) {
                    si_depth = xml.depth();
                    item.clear();
                } else if (si_depth != 0 && main && local == "rPh") {
                    // Skipped whole, since a phonetic run has a <t> of its own that would
                    // otherwise join the text.
                    xml.skip_element();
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
                    // Checked before adding: with max_entries 2, two items pass and the end of a
                    // third throws.
                    if (table.ends_.size() == max_entries)
                        throw XlsxError(ErrorKind::bad_content,
                                        "the shared-strings table holds more items than the "
                                        "workbook's sheets can refer to (" +
                                            std::to_string(max_entries) + ")");
                    const std::size_t begin = table.bytes_.size();
                    // Escapes are decoded only once the runs are joined, so one split between text
                    // tokens is still seen whole.
                    append_unescaped(table.bytes_, item);
                    cap_cell_text(table.bytes_, begin);
                    // An empty item also gets an entry, which keeps indexes in step: "ab", "" and
                    // "c" give ends 2, 2, 3.
                    table.ends_.push_back(table.bytes_.size());
                }
                break;
            case XmlScanner::Token::text:
                if (t_depth != 0) append_within_cell_limit(item, xml.text());
                break;
            case XmlScanner::Token::end_of_document:
                table.bytes_.shrink_to_fit();
                return table;
        }
    }
}

}  // namespace tabulon::xlsx
