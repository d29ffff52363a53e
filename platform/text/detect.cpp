#include "detect.h"

#include <uchardet.h>

#include <algorithm>
#include <array>
#include <memory>

#include "codec.h"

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

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

// True when the bytes decode strictly, allowing a character cut by the end of the sample.
bool decodesAsPrefix(std::string_view bytes, std::string_view encoding) {
    try {
        Decoder decoder(encoding);
        std::string text;
        decoder.decode(bytes, text);
        return true;
    } catch (const DecodeError&) {
        return false;
    }
}

std::string uchardetGuess(std::string_view bytes) {
    std::unique_ptr<uchardet, decltype(&uchardet_delete)> detector(uchardet_new(), uchardet_delete);
    if (!detector) return {};
    if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return {};
    uchardet_data_end(detector.get());
    const char* charset = uchardet_get_charset(detector.get());
    return charset != nullptr ? lowerCase(charset) : std::string();
}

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

}  // namespace

std::optional<std::string> detectEncoding(std::string_view firstBytes) {
    for (const Mark& mark : kMarks) {
        if (firstBytes.starts_with(mark.bytes)) return std::string(mark.encoding);
    }
    bool ascii = std::all_of(firstBytes.begin(), firstBytes.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii || decodesAsPrefix(firstBytes, "utf-8")) return std::string("utf-8");

    std::string guess = uchardetGuess(firstBytes);
    if (guess == "uhc") guess = "cp949";
    if (isOneOf(guess, kEastAsianTrusted) && decodesAsPrefix(firstBytes, guess)) return guess;
    bool gb18030 = decodesAsPrefix(firstBytes, kGb18030Cp936);
    if (isOneOf(guess, kWesternLatin) && !(gb18030 && highBytesComeInPairs(firstBytes))) {
        return std::string("windows-1252");
    }
    if (gb18030) return std::string(kGb18030Cp936);
    if (!guess.empty() && isKnownEncoding(guess)) return guess;
    return std::nullopt;
}

}  // namespace tabulon::text
