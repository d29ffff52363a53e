#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_source.h"
#include "base/xlsx_error.h"
#include "xml/xml_scanner.h"

namespace tabulon::xlsx {

// The shared-strings table, stored compactly: all texts in one byte buffer, plus where each ends.
class SharedStrings {
  public:
    SharedStrings() = default;
    // Reads the part: each <si> gives its text, rich-text runs joined, phonetic runs (<rPh>) left
    // out, "_xHHHH_" escapes decoded, cut to the characters a cell can hold. A table of more than
    // max_entries items throws XlsxError(bad_content) as soon as it has them: the caller sets the
    // most that the sheets can refer to, so that a flood of (empty) items costs no memory.
    static SharedStrings parse(ByteSource& source, std::size_t max_entries);

    std::size_t size() const { return ends_.size(); }
    std::string_view at(std::size_t index) const {
        const std::uint64_t begin = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(bytes_).substr(begin, ends_[index] - begin);
    }

    // For reading the part in pieces (parallel_shared_strings.h): the namespaces the items are
    // read in; the items that xml gives up to its end_of_document, added to this table, true
    // when the element at root_depth (the <sst>) ended among them; and the items of a later
    // piece added after these.
    static void mapNamespaces(XmlScanner& xml);
    // What parse throws once the table holds more than max_entries items.
    static XlsxError tooManyItems(std::size_t max_entries);
    bool readItems(XmlScanner& xml, std::size_t max_entries, std::size_t root_depth);
    void append(const SharedStrings& later);

  private:
    std::string bytes_;
    std::vector<std::uint64_t> ends_;
};

}  // namespace tabulon::xlsx
