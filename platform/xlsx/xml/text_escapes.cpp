/*
 * Decodes the _xHHHH_ escapes in a cell's text in one pass from left to right, appending to the
 * caller's string. Decoded output is not looked at again: "_x005F_x000D_" gives "_" for its first
 * seven bytes and then the plain "x000D_", so the literal text "_x000D_" comes out.
 */
#include "xml/text_escapes.h"

#include <optional>

#include "xml/utf8.h"

namespace tabulon::xlsx {
namespace {

// The code unit of an escape at the start of text, if there is one.
std::optional<std::uint32_t> escapeAt(std::string_view text) {
    if (text.size() < 7 || text[0] != '_' || text[1] != 'x' || text[6] != '_') return std::nullopt;
    std::uint32_t unit = 0;
    for (std::size_t i = 2; i < 6; ++i) {
        const char c = text[i];
        std::uint32_t v;
        if (c >= '0' && c <= '9')
            v = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return std::nullopt;
        unit = unit * 16 + v;
    }
    return unit;
}

}  // namespace

void appendUnescaped(std::string& out, std::string_view text) {
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find("_x", start);
        if (at == std::string_view::npos) {
            out.append(text.substr(start));
            return;
        }
        out.append(text.substr(start, at - start));
        const auto unit = escapeAt(text.substr(at));
        if (!unit) {
            // Just the underscore is passed over, so an escape that begins inside the rejected
            // bytes is still found, as in "_x_x000D_".
            out.push_back('_');
            start = at + 1;
            continue;
        }
        if (*unit >= 0xD800 && *unit <= 0xDBFF) {
            // Cannot throw: escapeAt has shown that seven bytes follow at, so the position is at
            // most text.size().
            const auto low = escapeAt(text.substr(at + 7));
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                // For "_xD83D__xDE00_" this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written
                // as one character of four bytes.
                appendUtf8(out, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
                start = at + 14;
                continue;
            }
        }
        if (*unit >= 0xD800 && *unit <= 0xDFFF) {
            out.append(text.substr(at, 7));
        } else {
            appendUtf8(out, *unit);
        }
        start = at + 7;
    }
}

}  // namespace tabulon::xlsx
