#pragma once
// Cheap signs in a file's first bytes that tell encodings apart where a 32-byte sample is too
// short for a statistical detector: where the NUL bytes of UTF-16 fall, whether the high bytes
// are the accented letters of Western words, and how much of a double-byte reading lies in the
// common core of its character set.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon::text {

// uchardet's name for the bytes' encoding, in lower case; empty when it has none.
std::string uchardetGuess(std::string_view bytes);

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
    int fourByte = 0;    // four-byte GB18030 codes (characters beyond GBK)
    double share() const { return characters == 0 ? 0.0 : double(inCore) / characters; }
};

// How many of the sample's multi-byte characters lie in the set's common core: GB 2312's
// punctuation and Hanzi; Big5's symbols and frequent Hanzi; Shift_JIS's and EUC-JP's symbols,
// kana and level-1 kanji; KS X 1001's symbols and Hangul. Text read in the wrong set mostly
// lands outside it. The bytes must be valid in the set.
CoreCount coreCount(std::string_view bytes, DoubleByteSet set);

// True when the sample holds at least `fewest` two-byte characters and every one is a
// KS X 1001 Hangul syllable or symbol (lead byte A1-A3 or B0-C8, trail A1-FE): what Korean
// text in EUC-KR is. Chinese text in GBK, valid in EUC-KR too, puts about half of its
// characters on lead bytes C9-F7.
bool looksLikeHangulOnly(std::string_view bytes, int fewest);

// True when the UTF-8 text holds a Private Use Area character (U+E000-U+F8FF or planes 15
// and 16): what GBK's user-defined areas, and so Big5 read as GB18030, decode to.
bool holdsPrivateUse(std::string_view utf8);

// Of the sample's bytes 0x80 and above, the share that Western text in windows-1252 puts
// there: letters in runs of at most two touching an ASCII letter ("Größe", "José"), and
// single symbols (° ± £ € « » – — ‘ ’ “ ” …) and no-break spaces. Double-byte text comes in
// longer runs. 0 when there is no such byte.
double westernShare(std::string_view bytes);

// Of the UTF-8 text's characters beyond ASCII, the share in the scripts that office text in
// UTF-16 is written in, counted in the one family (Han with kana, Hangul, Cyrillic, Greek)
// that holds most of them, accented Latin letters, punctuation, symbols and full-width forms
// counting for every family. UTF-16 read in the wrong byte order, or bytes of another encoding read
// as UTF-16, scatter over unrelated blocks. 0 when there is no such character.
double scriptShare(std::string_view utf8);

// How many characters beyond ASCII the UTF-8 text holds.
std::size_t nonAsciiCharacters(std::string_view utf8);

// True when the UTF-8 text holds U+0000, or a C1 control (U+0080-U+009F: ISO-8859 bytes
// 0x80-0x9F that text does not use), or, with otherControls, any other control character but
// tab, line feed and carriage return.
bool holdsControl(std::string_view utf8, bool otherControls);

}  // namespace tabulon::text
