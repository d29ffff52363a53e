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
//   only ASCII bytes (or none)               -> utf-8
//   valid UTF-8 (the last character may be cut) -> utf-8
//   uchardet says Big5, Shift_JIS, EUC-KR/UHC or EUC-JP and the bytes are valid in it
//                                            -> that encoding
//   uchardet says a Western Latin charset    -> windows-1252, unless the bytes are valid
//                                            GB18030 whose high bytes all come in pairs
//                                            (uchardet takes ASCII followed by a few GBK
//                                            characters for Latin-1)
//   valid GB18030 as code page 936 reads it (a lone 0x80 is U+20AC; the last character may
//   be cut)                                  -> gb18030-cp936
//   otherwise uchardet's name, if the codec knows it
// A plain "valid GB18030" test alone would read Big5, Shift_JIS and Korean text as silent
// mojibake; hence uchardet's word on those first.
std::optional<std::string> detectEncoding(std::string_view firstBytes);

}  // namespace tabulon::text
