/*
 * Measures how well a sample fits one family of encodings or another, so that callers can weigh
 * rival readings; nothing is remembered from one call to the next. Some checks work on the raw
 * bytes: they step over ASCII and judge what is left as runs of high bytes or as characters of an
 * assumed double-byte set. The others take UTF-8 that a decoder has already produced and look at
 * which code points came out. A character walk in the wrong set loses its step, so coreCount
 * should follow a successful strict decode of the same bytes.
 */
#include "detect_signs.h"

#include <uchardet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "codec.h"

namespace tabulon::text {

namespace {

// The side with more NUL bytes must hold at least this many times the NULs of the other: 6 against
// 2 passes, 5 against 2 does not (2 * 3 > 5).
constexpr std::size_t kNulSideRatio = 3;

// Goes through an unsigned type because plain char may be signed: 0xE9 would then be negative and
// pass for ASCII in a test such as b < 0x80.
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
        // These two signs sit among the letters from 0xC0 up, so the default case would take them
        // for letters.
        case 0xD7:  // ×
        case 0xF7:  // ÷
            return false;
        default:
            return b >= 0xC0;
    }
}

bool inRange(std::uint8_t b, std::uint8_t low, std::uint8_t high) { return b >= low && b <= high; }

// Changes A-Z only and ignores the locale, so the result can be compared with fixed lower-case
// encoding names.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

// Symbols of windows-1252's upper half that Western text uses on their own.
bool isCp1252Symbol(std::uint8_t b) {
    switch (b) {
        case 0x80:  // €
        case 0x82:  // ‚
        case 0x84:  // „
        case 0x85:  // …
        case 0x91:  // ‘
        case 0x92:  // ’
        case 0x93:  // “
        case 0x94:  // ”
        case 0x95:  // •
        case 0x96:  // –
        case 0x97:  // —
        case 0x99:  // ™
            return true;
        default:
            // No-break space, ¡ ¢ £ ¥ § © ª « ® ° ± ² ³ µ · º » ¼ ½ ¾ ¿
            return b == 0xA0 || b == 0xA1 || b == 0xA2 || b == 0xA3 || b == 0xA5 || b == 0xA7 ||
                   b == 0xA9 || b == 0xAA || b == 0xAB || b == 0xAE || inRange(b, 0xB0, 0xB3) ||
                   b == 0xB5 || b == 0xB7 || inRange(b, 0xBA, 0xBF) || b == 0xD7 || b == 0xF7;
    }
}

bool inCodeRange(char32_t c, char32_t low, char32_t high) { return c >= low && c <= high; }

// The code point that starts at utf8[i] (valid UTF-8, as a decoder wrote it); i moves past it.
char32_t nextCodePoint(std::string_view utf8, std::size_t& i) {
    std::uint8_t lead = byteAt(utf8, i++);
    if (lead < 0x80) return lead;
    // The lead byte gives the number of continuation bytes, and the shifted mask then keeps only
    // its payload bits: 0x1F, 0x0F or 0x07 for one, two or three. E4 B8 80 gives 4, then 4 << 6 |
    // 0x38 = 0x138, then 0x138 << 6 | 0 = U+4E00.
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    char32_t c = lead & (0x3F >> more);
    for (int k = 0; k < more && i < utf8.size(); ++k) c = (c << 6) | (byteAt(utf8, i++) & 0x3F);
    return c;
}

// The order matters: scriptShare sizes its counters by Other and searches for the largest family
// from HanKana up to, but not including, Other. A new family belongs between those two.
enum class Script { Common, HanKana, Hangul, Cyrillic, Greek, Other };

Script scriptOf(char32_t c) {
    if (inCodeRange(c, 0x4E00, 0x9FFF) || inCodeRange(c, 0x3400, 0x4DBF) ||
        inCodeRange(c, 0x3040, 0x30FF) || inCodeRange(c, 0x31F0, 0x31FF) ||
        inCodeRange(c, 0xF900, 0xFAFF) || inCodeRange(c, 0x20000, 0x2FFFF)) {
        return Script::HanKana;
    }
    if (inCodeRange(c, 0xAC00, 0xD7A3) || inCodeRange(c, 0x1100, 0x11FF) ||
        inCodeRange(c, 0x3130, 0x318F)) {
        return Script::Hangul;
    }
    if (c == 0xD7 || c == 0xF7 || inCodeRange(c, 0xA0, 0xBF) || inCodeRange(c, 0x2000, 0x206F) ||
        inCodeRange(c, 0x20A0, 0x20CF) || inCodeRange(c, 0x2100, 0x22FF) ||
        inCodeRange(c, 0x2460, 0x24FF) || inCodeRange(c, 0x25A0, 0x26FF) ||
        inCodeRange(c, 0x2E80, 0x2FDF) || inCodeRange(c, 0x3000, 0x303F) ||
        inCodeRange(c, 0xFF00, 0xFFEF) || inCodeRange(c, 0x1F300, 0x1FAFF)) {
        return Script::Common;
    }
    // Accented Latin letters go with every script: names such as "José" in Chinese lists.
    if (inCodeRange(c, 0xC0, 0x24F) || inCodeRange(c, 0x1E00, 0x1EFF)) return Script::Common;
    if (inCodeRange(c, 0x400, 0x4FF)) return Script::Cyrillic;
    if (inCodeRange(c, 0x370, 0x3FF)) return Script::Greek;
    return Script::Other;
}

// Bytes of the character that starts with lead in the set (the bytes being valid there).
std::size_t characterLength(std::string_view bytes, std::size_t at, DoubleByteSet set) {
    std::uint8_t lead = byteAt(bytes, at);
    if (lead < 0x80) return 1;
    switch (set) {
        case DoubleByteSet::Gb:
            // Must come before the digit test below, or a lone 0x80 followed by an ASCII digit, as
            // in a price, would be taken for a four-byte code.
            if (lead == 0x80) return 1;  // code page 936's euro sign
            // A second byte of 30-39 marks a four-byte code, since the trail byte of a two-byte
            // code starts at 0x40.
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
            // The trail test shuts out GBK's extension codes, which share these lead bytes: B0 A1
            // is in the core, B0 40 is not.
            return (inRange(lead, 0xA1, 0xA3) || inRange(lead, 0xB0, 0xF7)) && trail >= 0xA1;
        case DoubleByteSet::Big5:
            return inRange(lead, 0xA1, 0xC6);
        case DoubleByteSet::ShiftJis:
            // One-byte half-width katakana fail the length test. coreCount still counts them as
            // characters, so they lower the share.
            return length == 2 && (inRange(lead, 0x81, 0x84) || inRange(lead, 0x88, 0x9F));
        case DoubleByteSet::EucJp:
            // The trail byte is not looked at. Three-byte codes, with lead 0x8F, fall outside the
            // core.
            return lead == 0x8E || inRange(lead, 0xA1, 0xA5) || inRange(lead, 0xB0, 0xCF);
        case DoubleByteSet::Korean:
            return (inRange(lead, 0xA1, 0xA3) || inRange(lead, 0xB0, 0xC8)) && trail >= 0xA1;
    }
    return false;
}

}  // namespace

std::string uchardetGuess(std::string_view bytes) {
    std::unique_ptr<uchardet, decltype(&uchardet_delete)> detector(uchardet_new(), uchardet_delete);
    if (!detector) return {};
    if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return {};
    // Tells uchardet that the input is complete, so that it settles on a result; this has to come
    // before the charset is asked for.
    uchardet_data_end(detector.get());
    const char* charset = uchardet_get_charset(detector.get());
    // lowerCase copies the name into a string of its own before the detector that supplied it is
    // deleted.
    return charset != nullptr ? lowerCase(charset) : std::string();
}

std::optional<std::string> utf16ByNulBytes(std::string_view bytes) {
    std::size_t nulOnEven = 0;
    std::size_t nulOnOdd = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Even and odd are counted from the start of the sample, so the sample has to begin on a
        // two-byte boundary, as the start of a file does.
        if (bytes[i] == '\0') ++(i % 2 == 0 ? nulOnEven : nulOnOdd);
    }
    // The ASCII characters put their NUL on the high side of the unit; a few CJK characters
    // (U+4E00, U+9500, ...) have one on the low side.
    std::size_t high = std::max(nulOnEven, nulOnOdd);
    std::size_t low = std::min(nulOnEven, nulOnOdd);
    if (high == 0 || low * kNulSideRatio > high) return std::nullopt;
    // Little-endian puts the high byte second: "ab" is 61 00 62 00, with both NULs at odd offsets.
    // A tie cannot get here, because equal non-zero counts fail the ratio test.
    const char* encoding = nulOnOdd > nulOnEven ? "utf-16le" : "utf-16be";
    std::string text;
    try {
        Decoder decoder(encoding);
        decoder.decode(bytes, text);  // a character cut by the end of the sample waits
    } catch (const DecodeError&) {
        return std::nullopt;
    }
    // Bytes below 0x20 in UTF-8 are always whole characters, so this byte loop finds real control
    // characters, U+0000 among them.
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
        // Runs are judged whole: the two high bytes in "Größe" pass because r comes before them,
        // while an accented letter standing between spaces fails the entire sample.
        if (end - i > 2 || !(letterBefore || letterAfter)) return false;
        any = true;
        i = end;
    }
    // Stays false for a sample without high bytes, so plain ASCII is not reported as Latin words.
    return any;
}

CoreCount coreCount(std::string_view bytes, DoubleByteSet set) {
    CoreCount count;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t length = characterLength(bytes, i, set);
        // Tests the byte as well as the length: half-width katakana and code page 936's euro sign
        // also take one byte but must be counted.
        if (length == 1 && byteAt(bytes, i) < 0x80) {
            ++i;
            continue;
        }
        if (i + length > bytes.size()) break;  // cut by the end of the sample
        if (length == 4) {
            // Kept out of characters, so these codes neither raise nor lower share(). For Gb, the
            // bytes 41 B0 A1 81 40 give two characters, one of them in the core: a share of 0.5.
            ++count.fourByte;
        } else {
            ++count.characters;
            std::uint8_t trail = length > 1 ? byteAt(bytes, i + 1) : 0;
            if (inCore(byteAt(bytes, i), trail, length, set)) ++count.inCore;
        }
        i += length;
    }
    return count;
}

double westernShare(std::string_view bytes) {
    std::size_t high = 0;
    std::size_t plausible = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        if (byteAt(bytes, i) < 0x80) {
            ++i;
            continue;
        }
        std::size_t end = i;
        bool allKnown = true;
        bool allSymbols = true;
        while (end < bytes.size() && byteAt(bytes, end) >= 0x80) {
            std::uint8_t b = byteAt(bytes, end);
            bool symbol = isCp1252Symbol(b);
            allSymbols = allSymbols && symbol;
            allKnown = allKnown && (symbol || isCp1252Letter(b));
            ++end;
        }
        std::size_t run = end - i;
        bool letterBefore = i > 0 && isAsciiLetter(byteAt(bytes, i - 1));
        bool letterAfter = end < bytes.size() && isAsciiLetter(byteAt(bytes, end));
        high += run;
        // A run of one needs no neighbour, letter or symbol. A run of two needs an ASCII letter
        // beside it unless both bytes are symbols, such as « and a no-break space. Longer runs add
        // to high only: one accented letter and a run of four give 1 / 5 = 0.2.
        if (allKnown && (run == 1 || (run == 2 && (letterBefore || letterAfter || allSymbols)))) {
            plausible += run;
        }
        i = end;
    }
    return high == 0 ? 0.0 : double(plausible) / double(high);
}

double scriptShare(std::string_view utf8) {
    std::size_t counts[static_cast<int>(Script::Other) + 1] = {};
    std::size_t total = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = nextCodePoint(utf8, i);
        if (c < 0x80) continue;
        ++total;
        ++counts[static_cast<int>(scriptOf(c))];
    }
    if (total == 0) return 0.0;
    // The end of the range is exclusive, so Other never wins. With 2 Common, 6 HanKana and 2
    // Cyrillic characters the result is (2 + 6) / 10 = 0.8.
    std::size_t family = *std::max_element(counts + static_cast<int>(Script::HanKana),
                                           counts + static_cast<int>(Script::Other));
    return double(counts[static_cast<int>(Script::Common)] + family) / double(total);
}

std::size_t nonAsciiCharacters(std::string_view utf8) {
    std::size_t count = 0;
    // Counts lead bytes, whose top two bits are both set; continuation bytes start with the bits
    // 10 and ASCII with 0.
    for (char c : utf8) count += (static_cast<std::uint8_t>(c) & 0xC0) == 0xC0 ? 1 : 0;
    return count;
}

bool holdsControl(std::string_view utf8, bool otherControls) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        std::uint8_t b = byteAt(utf8, i);
        if (b == 0) return true;
        // U+0080 to U+009F are encoded as C2 80 to C2 9F; from C2 A0 on come printable characters
        // and the no-break space.
        if (b == 0xC2 && i + 1 < utf8.size() && byteAt(utf8, i + 1) <= 0x9F) return true;
        if (otherControls && b < 0x20 && b != '\t' && b != '\n' && b != '\r') return true;
    }
    return false;
}

bool looksLikeHangulOnly(std::string_view bytes, int fewest) {
    int hangul = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::uint8_t lead = byteAt(bytes, i);
        if (lead < 0x80) continue;
        if (i + 1 >= bytes.size()) break;  // cut by the end of the sample
        std::uint8_t trail = byteAt(bytes, ++i);
        bool symbol = inRange(lead, 0xA1, 0xA3);
        if (!(symbol || inRange(lead, 0xB0, 0xC8)) || trail < 0xA1 || trail == 0xFF) return false;
        // Symbols are accepted but do not count towards fewest, so punctuation alone cannot reach
        // a positive minimum.
        hangul += symbol ? 0 : 1;
    }
    return hangul >= fewest;
}

bool holdsPrivateUse(std::string_view utf8) {
    // Each lead byte found with memchr, which scans text without any many times faster than a
    // loop over every byte (the check runs over the whole text of a detected reading).
    const char* data = utf8.data();
    const std::size_t size = utf8.size();
    // Tests the byte after a found lead byte; a lead byte that ends the text has none and does not
    // match.
    auto follows = [&](const char* at, std::uint8_t low, std::uint8_t high) {
        std::size_t i = static_cast<std::size_t>(at - data) + 1;
        return i < size && inRange(byteAt(utf8, i), low, high);
    };
    // Every character with lead byte EE lies in the private area, so no second byte is needed. The
    // leads below also begin ordinary or unassigned characters: EF A3 BF is U+F8FF, the last
    // private one there, while EF BC 81 is a full-width exclamation mark.
    if (std::memchr(data, 0xEE, size) != nullptr) return true;                        // U+E000-EFFF
    for (auto [lead, low, high] : {std::array<std::uint8_t, 3>{0xEF, 0x80, 0xA3},     // -F8FF
                                   std::array<std::uint8_t, 3>{0xF3, 0xB0, 0xBF},     // plane 15
                                   std::array<std::uint8_t, 3>{0xF4, 0x80, 0x8F}}) {  // 16
        for (const char* at = data;
             (at = static_cast<const char*>(
                  std::memchr(at, lead, size - static_cast<std::size_t>(at - data)))) != nullptr;
             ++at) {
            if (follows(at, low, high)) return true;
        }
    }
    return false;
}

}  // namespace tabulon::text
