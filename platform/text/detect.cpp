#include "detect.h"

#include <algorithm>
#include <array>

#include "codec.h"
#include "detect_signs.h"

namespace tabulon::text {

namespace {

struct Mark {
    std::string_view bytes;
    const char* encoding;
};

// Longest first: the UTF-32 LE mark begins with the UTF-16 LE one.
constexpr std::array kMarks{
    Mark{std::string_view("\xFF\xFE\x00\x00", 4), "utf-32"},
    Mark{std::string_view("\x00\x00\xFE\xFF", 4), "utf-32"},
    Mark{"\xEF\xBB\xBF", "utf-8-sig"},
    Mark{"\xFF\xFE", "utf-16"},
    Mark{"\xFE\xFF", "utf-16"},
};

// The text of the bytes when they decode strictly, a character cut by the end of the sample
// allowed.
std::optional<std::string> prefixReading(std::string_view bytes, std::string_view encoding) {
    try {
        Decoder decoder(encoding);
        std::string text;
        decoder.decode(bytes, text);
        return text;
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

// Fewest characters of a double-byte reading, all in their set's core, that outweigh
// uchardet's word for Latin.
constexpr int kFewestForCore = 2;
// How much more of its characters another reading must have in its core to displace
// GB18030. On the generated files of tests/text/detection_table_test.cpp, GBK files read
// right: 290 of 300 with no margin, 294 with 0.1, 295 with 0.2 or more (297 before the
// double-byte readings were weighed), while Big5 files read right fall from 254 to 243.
constexpr double kGbMargin = 0.2;

constexpr std::array<std::string_view, 7> kEastAsianTrusted{
    "big5", "shift_jis", "euc-kr", "uhc", "euc-jp", "cp949", "windows-949"};
constexpr std::array<std::string_view, 3> kWesternLatin{"iso-8859-1", "iso-8859-15",
                                                        "windows-1252"};

// True when every run of bytes 0x80 and above has even length (a run cut by the end of the
// sample aside): Chinese text in GBK is pairs of high bytes, while Western text in Latin-1
// has single accented letters between ASCII ones ("Pr\xE9nom").
bool highBytesComeInPairs(std::string_view bytes) {
    std::size_t run = 0;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ++run;
            continue;
        }
        if (run % 2 != 0) return false;
        run = 0;
    }
    return true;
}

template <std::size_t N>
bool isOneOf(const std::string& name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

struct DoubleByteReading {
    std::string encoding;
    CoreCount count;
};

// The double-byte reading whose characters lie most in their set's common core, among those
// that the bytes are valid in; GB18030 (the users' own text) unless another has clearly more,
// and never a GB18030 reading that yields private-use characters (Big5 bytes read as GBK's
// user-defined areas).

std::optional<DoubleByteReading> bestDoubleByteReading(std::string_view bytes) {
    struct Candidate {
        const char* encoding;
        DoubleByteSet set;
    };
    constexpr std::array kCandidates{
        Candidate{kGb18030Cp936, DoubleByteSet::Gb},     Candidate{"big5", DoubleByteSet::Big5},
        Candidate{"shift_jis", DoubleByteSet::ShiftJis}, Candidate{"euc-jp", DoubleByteSet::EucJp},
        Candidate{"cp949", DoubleByteSet::Korean},
    };
    std::optional<DoubleByteReading> best;
    for (const Candidate& candidate : kCandidates) {
        std::optional<std::string> text = prefixReading(bytes, candidate.encoding);
        if (!text) continue;
        if (candidate.set == DoubleByteSet::Gb && holdsPrivateUse(*text)) continue;
        CoreCount count = coreCount(bytes, candidate.set);
        if (!best || count.share() > best->count.share() +
                                         (best->encoding == kGb18030Cp936 ? kGbMargin : 0.0)) {
            best = DoubleByteReading{candidate.encoding, count};
        }
    }
    return best;
}

// The guess for first bytes that are neither Unicode nor ASCII.
std::optional<std::string> legacyGuess(std::string_view firstBytes) {
    if (looksLikeLatinWords(firstBytes)) return std::string("windows-1252");

    std::string guess = uchardetGuess(firstBytes);
    if (guess == "uhc") guess = "cp949";
    if (isOneOf(guess, kEastAsianTrusted) && prefixReading(firstBytes, guess)) return guess;
    std::optional<DoubleByteReading> doubleByte = bestDoubleByteReading(firstBytes);
    bool gb18030 = prefixReading(firstBytes, kGb18030Cp936).has_value();
    // uchardet takes short East Asian samples for Latin too: a reading of several characters,
    // all in the common core of their set, outweighs its word.
    bool allInCore = doubleByte && doubleByte->count.characters >= kFewestForCore &&
                     doubleByte->count.inCore == doubleByte->count.characters;
    if (isOneOf(guess, kWesternLatin) && !(gb18030 && highBytesComeInPairs(firstBytes)) &&
        !allInCore) {
        return std::string("windows-1252");
    }
    if (doubleByte) return doubleByte->encoding;
    if (!guess.empty() && isKnownEncoding(guess)) return guess;
    return std::nullopt;
}

}  // namespace

FirstBytesGuess guessFromFirstBytes(std::string_view firstBytes) {
    for (const Mark& mark : kMarks) {
        if (firstBytes.starts_with(mark.bytes)) return {std::string(mark.encoding), true};
    }
    if (auto utf16 = utf16ByNulBytes(firstBytes)) return {utf16, true};
    bool ascii = std::all_of(firstBytes.begin(), firstBytes.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return {std::string("utf-8"), false};
    if (prefixReading(firstBytes, "utf-8")) return {std::string("utf-8"), true};
    return {legacyGuess(firstBytes), false};
}

std::optional<std::string> detectEncoding(std::string_view firstBytes) {
    return guessFromFirstBytes(firstBytes).encoding;
}

}  // namespace tabulon::text
