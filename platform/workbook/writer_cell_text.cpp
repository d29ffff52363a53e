#include "writer_cell_text.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "cell_text_scan.h"

namespace tabulon::workbook {

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// True when text[i] is the '_' of a "_xHHHH_" pattern.
bool startsEscapePattern(std::string_view text, std::size_t i) {
    if (text.size() - i < 7 || text[i + 1] != 'x' || text[i + 6] != '_') return false;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        if (!isHexDigit(text[k])) return false;
    }
    return true;
}

// The code point of the character at text[i] when XML 1.0 cannot hold it and the sheet's XML
// does not escape it itself: NUL, and U+FFFE and U+FFFF (UTF-8 EF BF BE, EF BF BF). The other
// control characters it escapes; surrogates cannot occur in valid UTF-8.
std::optional<unsigned> xmlForbidden(std::string_view text, std::size_t i) {
    if (text[i] == '\0') return 0;
    if (text[i] == '\xEF' && text.size() - i >= 3 && text[i + 1] == '\xBF' &&
        (text[i + 2] == '\xBE' || text[i + 2] == '\xBF'))
        return text[i + 2] == '\xBE' ? 0xFFFEu : 0xFFFFu;
    return std::nullopt;
}

bool needsEscape(std::string_view text, std::size_t i) {
    return xmlForbidden(text, i) || (text[i] == '_' && startsEscapePattern(text, i));
}

// The first byte at or after i that needsEscape; text.size() when none.
std::size_t nextEscape(std::string_view text, std::size_t i) {
    for (i = findByteNeedingCare(text, i); i < text.size(); i = findByteNeedingCare(text, i + 1)) {
        if (needsEscape(text, i)) return i;
    }
    return i;
}

void appendEscape(std::string& out, unsigned codePoint) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "_x%04X_", codePoint);
    out += escape;
}

}  // namespace

std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (char c : utf8) {
        auto b = static_cast<std::uint8_t>(c);
        if ((b & 0xC0) != 0x80) ++units;  // a character's first byte
        if (b >= 0xF0) ++units;           // beyond the BMP: a surrogate pair
    }
    return units;
}

std::string_view escapeCellText(std::string_view text, std::string& buffer) {
    std::size_t at = nextEscape(text, 0);
    if (at == text.size()) return text;
    buffer.clear();
    std::size_t run = 0;  // start of the bytes not yet copied
    for (; at < text.size(); at = nextEscape(text, run)) {
        buffer.append(text, run, at - run);
        if (std::optional<unsigned> forbidden = xmlForbidden(text, at)) {
            appendEscape(buffer, *forbidden);
            run = at + (*forbidden != 0 ? 3 : 1);  // U+FFFE and U+FFFF take three bytes
        } else {
            buffer += "_x005F_";
            run = at + 1;
        }
    }
    buffer.append(text, run);
    return buffer;
}

}  // namespace tabulon::workbook
