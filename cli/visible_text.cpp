/*
 * Copies text and writes what a terminal could act on as an escape. visibleText takes one UTF-8
 * character at a time from the front; utf8Character checks it in full and gives its length, and
 * escaped formats what may not pass as it is.
 */
#include "visible_text.h"

#include <cstdint>
#include <cstdio>

namespace tabulon::cli {

namespace {

// The length of the valid UTF-8 character at the start of `text`, 0 when its first byte starts
// none; `code` receives its code point.
std::size_t utf8Character(std::string_view text, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // least rejects overlong forms: E0 80 AF decodes to 0x2F, below 0x800, so the three bytes are
    // no valid character.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

std::string escaped(const char* format, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string visibleText(std::string_view text, LineBreaks lines) {
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        char32_t code = 0;
        const std::size_t length = utf8Character(text, code);
        const bool lineBreak = code == '\n' && lines == LineBreaks::Kept;
        // A failed decode can leave a partial value in code, even that of a line feed, so the
        // length is tested first.
        if (length == 0 || (code < 0x20 && !lineBreak) || code == 0x7F) {
            shown += escaped("\\x%02X", static_cast<std::uint8_t>(text[0]));
            // Only one byte goes, so decoding resumes at the next: C3 41 becomes \xC3 followed by
            // A.
            text.remove_prefix(1);
            continue;
        }
        if (code >= 0x80 && code <= 0x9F) {
            shown += escaped("\\u%04X", static_cast<unsigned>(code));
        } else {
            shown.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return shown;
}

}  // namespace tabulon::cli
