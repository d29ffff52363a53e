#include "detect_signs.h"

#include <algorithm>
#include <cstdint>

#include "codec.h"

namespace tabulon::text {

namespace {

constexpr std::size_t kNulSideRatio = 3;

std::uint8_t byteAt(std::string_view bytes, std::size_t i) {
    return static_cast<std::uint8_t>(bytes[i]);
}

bool isAsciiLetter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// Latin letters of windows-1252's upper half.
bool isCp1252Letter(std::uint8_t b) {
    switch (b) {
        case 0x8A:  // Š
        case 0x8C:  // Œ
        case 0x8E:  // Ž
        case 0x9A:  // š
        case 0x9C:  // œ
        case 0x9E:  // ž
        case 0x9F:  // Ÿ
            return true;
        case 0xD7:  // ×
        case 0xF7:  // ÷
            return false;
        default:
            return b >= 0xC0;
    }
}

bool inRange(std::uint8_t b, std::uint8_t low, std::uint8_t high) { return b >= low && b <= high; }

// Bytes of the character that starts with lead in the set (the bytes being valid there).
std::size_t characterLength(std::string_view bytes, std::size_t at, DoubleByteSet set) {
    std::uint8_t lead = byteAt(bytes, at);
    if (lead < 0x80) return 1;
    switch (set) {
        case DoubleByteSet::Gb:
            if (lead == 0x80) return 1;  // code page 936's euro sign
            if (at + 1 < bytes.size() && inRange(byteAt(bytes, at + 1), 0x30, 0x39)) return 4;
            return 2;
        case DoubleByteSet::ShiftJis:
            return inRange(lead, 0xA1, 0xDF) ? 1 : 2;  // half-width katakana are one byte
        case DoubleByteSet::EucJp:
            return lead == 0x8F ? 3 : 2;
        case DoubleByteSet::Big5:
        case DoubleByteSet::Korean:
            return 2;
    }
    return 2;
}

bool inCore(std::uint8_t lead, std::uint8_t trail, std::size_t length, DoubleByteSet set) {
    switch (set) {
        case DoubleByteSet::Gb:
            // Four-byte codes count for no set; the euro sign of code page 936 is common.
            if (length == 1) return true;
            return (inRange(lead, 0xA1, 0xA3) || inRange(lead, 0xB0, 0xF7)) && trail >= 0xA1;
        case DoubleByteSet::Big5:
            return inRange(lead, 0xA1, 0xC6);
        case DoubleByteSet::ShiftJis:
            return length == 2 && (inRange(lead, 0x81, 0x84) || inRange(lead, 0x88, 0x9F));
        case DoubleByteSet::EucJp:
            return lead == 0x8E || inRange(lead, 0xA1, 0xA5) || inRange(lead, 0xB0, 0xCF);
        case DoubleByteSet::Korean:
            return (inRange(lead, 0xA1, 0xA3) || inRange(lead, 0xB0, 0xC8)) && trail >= 0xA1;
    }
    return false;
}

}  // namespace

std::optional<std::string> utf16ByNulBytes(std::string_view bytes) {
    std::size_t nulOnEven = 0;
    std::size_t nulOnOdd = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') ++(i % 2 == 0 ? nulOnEven : nulOnOdd);
    }
    // The ASCII characters put their NUL on the high side of the unit; a few CJK characters
    // (U+4E00, U+9500, ...) have one on the low side.
    std::size_t high = std::max(nulOnEven, nulOnOdd);
    std::size_t low = std::min(nulOnEven, nulOnOdd);
    if (high == 0 || low * kNulSideRatio > high) return std::nullopt;
    const char* encoding = nulOnOdd > nulOnEven ? "utf-16le" : "utf-16be";
    std::string text;
    try {
        Decoder decoder(encoding);
        decoder.decode(bytes, text);  // a character cut by the end of the sample waits
    } catch (const DecodeError&) {
        return std::nullopt;
    }
    for (char c : text) {
        auto b = static_cast<std::uint8_t>(c);
        if (b < 0x20 && c != '\t' && c != '\r' && c != '\n') return std::nullopt;
    }
    return std::string(encoding);
}

bool looksLikeLatinWords(std::string_view bytes) {
    bool any = false;
    for (std::size_t i = 0; i < bytes.size();) {
        if (byteAt(bytes, i) < 0x80) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < bytes.size() && byteAt(bytes, end) >= 0x80) {
            if (!isCp1252Letter(byteAt(bytes, end))) return false;
            ++end;
        }
        bool letterBefore = i > 0 && isAsciiLetter(byteAt(bytes, i - 1));
        bool letterAfter = end < bytes.size() && isAsciiLetter(byteAt(bytes, end));
        if (end - i > 2 || !(letterBefore || letterAfter)) return false;
        any = true;
        i = end;
    }
    return any;
}

CoreCount coreCount(std::string_view bytes, DoubleByteSet set) {
    CoreCount count;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t length = characterLength(bytes, i, set);
        if (length == 1 && byteAt(bytes, i) < 0x80) {
            ++i;
            continue;
        }
        if (i + length > bytes.size()) break;  // cut by the end of the sample
        if (length != 4) {
            ++count.characters;
            std::uint8_t trail = length > 1 ? byteAt(bytes, i + 1) : 0;
            if (inCore(byteAt(bytes, i), trail, length, set)) ++count.inCore;
        }
        i += length;
    }
    return count;
}

bool holdsPrivateUse(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        std::uint8_t b = byteAt(utf8, i);
        if (b == 0xEE) return true;  // U+E000-EFFF
        if (b == 0xEF && i + 1 < utf8.size() && byteAt(utf8, i + 1) <= 0xA3) return true;  // -F8FF
        if (b == 0xF3 && i + 1 < utf8.size() && byteAt(utf8, i + 1) >= 0xB0) return true;  // 15
        if (b == 0xF4 && i + 1 < utf8.size() && byteAt(utf8, i + 1) <= 0x8F) return true;  // 16
    }
    return false;
}

}  // namespace tabulon::text
