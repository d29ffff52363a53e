#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon::xlsx {

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF)
// holding only characters that XML allows (U+FFFE and U+FFFF excluded; control characters are
// checked by the caller).
bool isValidXmlUtf8(std::string_view text);

// Appends the UTF-8 form of a Unicode scalar value.
void appendUtf8(std::string& out, std::uint32_t code_point);

// Whether a code point may appear in an XML 1.0 document.
constexpr bool isXmlChar(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace tabulon::xlsx
