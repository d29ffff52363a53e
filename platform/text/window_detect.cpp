#include "window_detect.h"

#include <algorithm>
#include <array>
#include <optional>

#include "codec.h"
#include "detect_signs.h"

namespace tabulon::text {

namespace {

// A legacy reading and the signs that judge it: a double-byte set's common core, or, for the
// Western code pages, the shape of their accented letters.
struct Legacy {
    const char* encoding;
    std::optional<DoubleByteSet> set;
};

constexpr std::array kLegacy{
    Legacy{kGb18030Cp936, DoubleByteSet::Gb},     Legacy{"big5", DoubleByteSet::Big5},
    Legacy{"shift_jis", DoubleByteSet::ShiftJis}, Legacy{"euc-jp", DoubleByteSet::EucJp},
    Legacy{"cp949", DoubleByteSet::Korean},       Legacy{"windows-1252", std::nullopt},
    Legacy{"iso-8859-15", std::nullopt},          Legacy{"iso-8859-1", std::nullopt},
};

// Below this share of characters in their set's core (or of Western-shaped high bytes) a
// reading yields mostly rare characters and is not taken.
constexpr double kLeastShare = 0.5;
// UTF-16 without a mark and without the NUL bytes of ASCII characters is taken only when
// nearly all of at least this many characters keep to one script.
constexpr double kLeastScriptShare = 0.95;
constexpr std::size_t kFewestUtf16Characters = 6;
// Weights beside a reading's share: uchardet naming it on the window, and the guess from the
// file's first bytes (which the first look kept when it was plausible).
constexpr double kUchardetWeight = 0.3;
constexpr double kPreferredWeight = 0.25;
// Korean text in EUC-KR is valid GBK made of common Hanzi too; a window of at least this many
// Hangul syllables and nothing else of KS X 1001 is taken as Korean.
constexpr int kFewestHangul = 10;
constexpr double kHangulWeight = 0.6;
// Below every plausible reading, above a charset the window does not weigh.
constexpr double kRareGbScore = 0.1;
// UTF-8 and UTF-16 readings that pass their checks are far more specific than any legacy one.
constexpr double kUnicodeScore = 3.0;

std::optional<std::string> readingOf(std::string_view bytes, std::string_view encoding,
                                     bool endsWithFile) {
    try {
        Decoder decoder(encoding);
        std::string text;
        decoder.decode(bytes, text);
        if (endsWithFile) decoder.finish(text);
        return text;
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

// Our name for what uchardet says, among the candidates.
std::string candidateFor(const std::string& uchardetName) {
    if (uchardetName == "gb18030" || uchardetName == "gbk" || uchardetName == "gb2312") {
        return kGb18030Cp936;
    }
    if (uchardetName == "euc-kr" || uchardetName == "uhc" || uchardetName == "cp949") {
        return "cp949";
    }
    return uchardetName;
}

bool isAllowed(const std::vector<std::string>& allowed, std::string_view encoding) {
    return std::find(allowed.begin(), allowed.end(), encoding) != allowed.end();
}

double shareOf(std::string_view window, const Legacy& legacy) {
    if (!legacy.set) return westernShare(window);
    CoreCount count = coreCount(window, *legacy.set);
    int all = count.characters + count.fourByte;
    return all == 0 ? 0.0 : double(count.inCore + count.fourByte) / all;
}

struct Scored {
    std::string encoding;
    double score;
};

}  // namespace

const std::vector<std::string>& windowCandidates() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all{"utf-8", "utf-16le", "utf-16be"};
        for (const Legacy& legacy : kLegacy) all.emplace_back(legacy.encoding);
        return all;
    }();
    return names;
}

std::vector<std::string> plausibleReadings(std::string_view window, const WindowPlace& place,
                                           const std::vector<std::string>& allowed) {
    std::vector<Scored> scored;
    if (isAllowed(allowed, "utf-8")) {
        std::optional<std::string> text = readingOf(window, "utf-8", place.endsWithFile);
        // A window without bytes from 0x80 (opened by a control character) is ASCII and
        // read as it always was, unless UTF-16 reads it better.
        if (text && nonAsciiCharacters(*text) == 0) {
            scored.push_back({"utf-8", kUnicodeScore - 1});
        } else if (text && !holdsControl(*text, false)) {
            scored.push_back({"utf-8", kUnicodeScore + 1});
        }
    }
    if (place.atFileStart) {
        for (const char* encoding : {"utf-16le", "utf-16be"}) {
            if (!isAllowed(allowed, encoding)) continue;
            std::optional<std::string> text = readingOf(window, encoding, place.endsWithFile);
            if (!text || holdsControl(*text, true) || holdsPrivateUse(*text)) continue;
            if (nonAsciiCharacters(*text) < kFewestUtf16Characters) continue;
            double share = scriptShare(*text);
            if (share >= kLeastScriptShare) scored.push_back({encoding, kUnicodeScore + share});
        }
    }
    const std::string uchardetName = candidateFor(uchardetGuess(window));
    for (const Legacy& legacy : kLegacy) {
        if (!isAllowed(allowed, legacy.encoding)) continue;
        std::optional<std::string> text = readingOf(window, legacy.encoding, place.endsWithFile);
        if (!text || holdsPrivateUse(*text) || holdsControl(*text, false)) continue;
        double share = shareOf(window, legacy);
        if (share < kLeastShare) {
            // GB18030 of mostly rare Hanzi (GBK's own rows) stays the last resort, as the
            // users' own encoding and the reading that the first look took; any other
            // reading of mostly rare characters is not taken.
            if (legacy.set == DoubleByteSet::Gb) scored.push_back({legacy.encoding, kRareGbScore});
            continue;
        }
        double score = share;
        if (uchardetName == legacy.encoding) score += kUchardetWeight;
        if (place.preferred == legacy.encoding) score += kPreferredWeight;
        if (legacy.set == DoubleByteSet::Korean && looksLikeHangulOnly(window, kFewestHangul)) {
            score += kHangulWeight;
        }
        scored.push_back({legacy.encoding, score});
    }
    for (const std::string& other : allowed) {
        if (std::find(windowCandidates().begin(), windowCandidates().end(), other) !=
            windowCandidates().end()) {
            continue;
        }
        std::optional<std::string> text = readingOf(window, other, place.endsWithFile);
        if (text && !holdsPrivateUse(*text) && !holdsControl(*text, false)) {
            scored.push_back({other, 0.0});
        }
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const Scored& a, const Scored& b) { return a.score > b.score; });
    std::vector<std::string> names;
    for (const Scored& s : scored) names.push_back(s.encoding);
    return names;
}

bool watchesPrivateUse(std::string_view encoding) {
    return std::any_of(kLegacy.begin(), kLegacy.end(), [encoding](const Legacy& legacy) {
        return legacy.set && encoding == legacy.encoding;
    });
}

std::string shownEncodingName(std::string_view encoding) {
    return encoding == kGb18030Cp936 ? std::string("gb18030") : std::string(encoding);
}

}  // namespace tabulon::text
