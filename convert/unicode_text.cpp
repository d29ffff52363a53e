/*
 * Converts between UTF-8 and code points and classifies code points by ICU's character properties.
 * The UTF-8 trim decodes, trims and encodes again, so malformed bytes anywhere in its input come
 * back as U+FFFD.
 */
#include "unicode_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace tabulon {

std::u32string decodeUtf8(std::string_view utf8) {
    std::u32string text;
    text.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        // Moves i past the character or the malformed sequence, which is why the loop has no
        // increment; a negative c marks the malformed case.
        U8_NEXT(bytes, i, length, c);
        text.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return text;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (char32_t c : text) {
        std::uint8_t buffer[U8_MAX_LENGTH];
        std::int32_t n = 0;
        U8_APPEND_UNSAFE(buffer, n, static_cast<UChar32>(c));
        utf8.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    return utf8;
}

bool isWhiteSpace(char32_t c) {
    const auto cp = static_cast<UChar32>(c);
    // Neither test is enough alone: U+00A0 is a space separator whose direction is not among those
    // below, while tab is a control character found only by its direction.
    if (u_charType(cp) == U_SPACE_SEPARATOR) return true;
    switch (u_charDirection(cp)) {
        case U_WHITE_SPACE_NEUTRAL:
        case U_BLOCK_SEPARATOR:
        case U_SEGMENT_SEPARATOR:
            return true;
        default:
            return false;
    }
}

bool isLetter(char32_t c) { return u_isalpha(static_cast<UChar32>(c)); }

bool isDecimalDigit(char32_t c) { return u_isdigit(static_cast<UChar32>(c)); }

bool isGraphic(char32_t c) { return u_isgraph(static_cast<UChar32>(c)); }

// ICU gives -1 for a character that is no decimal digit, so callers test isDecimalDigit first.
int decimalDigitValue(char32_t c) { return u_charDigitValue(static_cast<UChar32>(c)); }

// The result points into the caller's buffer, which must outlive it; text of white space alone
// gives an empty view.
std::u32string_view trimWhiteSpace(std::u32string_view text) {
    while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string trimWhiteSpace(std::string_view utf8) {
    return encodeUtf8(trimWhiteSpace(decodeUtf8(utf8)));
}

}  // namespace tabulon
