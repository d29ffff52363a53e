#pragma once
// The character-encoding guess for an input file, made from its first bytes only.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon::text {

// How many leading bytes of a file the guess looks at.
inline constexpr std::size_t kDetectionBytes = 32;

// The encoding name (one that the codec knows, in lower case) that the bytes most likely are,
// or nothing when no guess can be made. The rules, in order:
//   a byte-order mark                        -> utf-8-sig, utf-16 or utf-32
//   NUL bytes (nearly all) on one side of their two-byte units, and valid UTF-16 that way
//                                            -> utf-16le or utf-16be
//   only ASCII bytes (or none)               -> utf-8
//   valid UTF-8 (the last character may be cut) -> utf-8
//   every high byte a windows-1252 letter, in runs of at most two touching an ASCII letter
//   ("Größe", "Año")                         -> windows-1252
//   uchardet says Big5, Shift_JIS, EUC-KR/UHC or EUC-JP and the bytes are valid in it
//                                            -> that encoding
//   uchardet says a Western Latin charset    -> windows-1252, unless the bytes are valid
//                                            GB18030 whose high bytes all come in pairs
//                                            (uchardet takes ASCII followed by a few GBK
//                                            characters for Latin-1), or a double-byte
//                                            reading of two or more characters lies wholly
//                                            in its set's common core
//   of the double-byte readings the bytes are valid in (gb18030-cp936, big5, shift_jis,
//   euc-jp, cp949), the one most in its common core, GB18030 unless another has clearly
//   more (a margin of 0.2 of its characters); a GB18030 reading that yields private-use
//   characters is never taken
//                                            -> that encoding
//   otherwise uchardet's name, if the codec knows it
// A plain "valid GB18030" test alone would read Big5, Shift_JIS and Korean text as silent
// mojibake; hence the checks of detect_signs.h and uchardet's word before it.
std::optional<std::string> detectEncoding(std::string_view firstBytes);

// The same guess, and whether it settles the question: a byte-order mark, UTF-16 by its NUL
// bytes, or valid UTF-8 beyond ASCII. Any other guess (ASCII only, a Western or double-byte
// reading of a few characters) leaves it open for a look at a wider window.
struct FirstBytesGuess {
    std::optional<std::string> encoding;
    bool decisive = false;
};
FirstBytesGuess guessFromFirstBytes(std::string_view firstBytes);

}  // namespace tabulon::text
