// The XML scanner against expat: a document the scanner accepts must be one expat accepts, with
// the same elements, attributes and text. (Expat may accept what the scanner refuses: unbound
// namespace prefixes, document type declarations, other declared encodings.) The scanner takes
// any well-formed UTF-8 in names, where expat keeps to the older, narrower list of name
// characters: a refusal by expat of a document with non-ASCII bytes inside a tag is no finding.
#include <cstdint>
#include <string>

#include "base/xlsx_error.h"
#include "xml_events.h"

namespace {

bool nonAsciiInsideATag(const std::string& doc) {
    bool in_tag = false;
    for (const char c : doc) {
        if (c == '<')
            in_tag = true;
        else if (c == '>')
            in_tag = false;
        else if (in_tag && static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string doc(reinterpret_cast<const char*>(data), size);
    std::string scanned;
    try {
        scanned = tabulon::xlsx::testing::eventsByScanner(doc, 13, 32);
    } catch (const tabulon::xlsx::XlsxError&) {
        return 0;
    }
    const auto expected = tabulon::xlsx::testing::eventsByExpat(doc);
    if (!expected && !nonAsciiInsideATag(doc)) __builtin_trap();
    if (expected && *expected != scanned) __builtin_trap();
    return 0;
}
