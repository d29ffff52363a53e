#pragma once
// Cheap signs in a file's first bytes that tell encodings apart where a 32-byte sample is too
// short for a statistical detector: where the NUL bytes of UTF-16 fall, whether the high bytes
// are the accented letters of Western words, and how much of a double-byte reading lies in the
// common core of its character set.

#include <optional>
#include <string>
#include <string_view>

namespace tabulon::text {

// "utf-16le" or "utf-16be" when the sample's NUL bytes fall (nearly all) on one side of their
// two-byte units, as the ASCII characters of UTF-16 text without a byte-order mark put them,
// and the sample reads as UTF-16 of that byte order without NUL or control characters.
std::optional<std::string> utf16ByNulBytes(std::string_view bytes);

// True when every byte 0x80 and above is, in windows-1252, a Latin letter (À-ÿ but × and ÷,
// Š Œ Ž š œ ž Ÿ), in runs of at most two that touch an ASCII letter ("Größe", "Año",
// "José"): Chinese text in GBK comes in longer runs of high bytes, away from Latin letters.
bool looksLikeLatinWords(std::string_view bytes);

// The double-byte character sets that a short East Asian sample may be in.
enum class DoubleByteSet { Gb, Big5, ShiftJis, EucJp, Korean };

struct CoreCount {
    int characters = 0;  // multi-byte characters (four-byte GB18030 codes and a cut one aside)
    int inCore = 0;      // of which in the set's common core
    double share() const { return characters == 0 ? 0.0 : double(inCore) / characters; }
};

// How many of the sample's multi-byte characters lie in the set's common core: GB 2312's
// punctuation and Hanzi; Big5's symbols and frequent Hanzi; Shift_JIS's and EUC-JP's symbols,
// kana and level-1 kanji; KS X 1001's symbols and Hangul. Text read in the wrong set mostly
// lands outside it. The bytes must be valid in the set.
CoreCount coreCount(std::string_view bytes, DoubleByteSet set);

// True when the UTF-8 text holds a Private Use Area character (U+E000-U+F8FF or planes 15
// and 16): what GBK's user-defined areas, and so Big5 read as GB18030, decode to.
bool holdsPrivateUse(std::string_view utf8);

}  // namespace tabulon::text
