#pragma once
// Character classes of UTF-8 text typed into the window: white space, letters and decimal
// digits of every script, as Unicode defines them.

#include <string>
#include <string_view>

namespace tabulon {

// The code points of UTF-8 text; a byte that starts no valid character gives U+FFFD.
std::u32string decodeUtf8(std::string_view utf8);

// The UTF-8 text of code points that are valid scalar values.
std::string encodeUtf8(std::u32string_view text);

// Space separators and the characters of the white-space, segment-separator and
// paragraph-separator directions: tab, line ends, U+00A0, U+3000 among others; not U+200B.
bool isWhiteSpace(char32_t c);

// A letter of any script (general category L).
bool isLetter(char32_t c);

// A decimal digit of any script (general category Nd), such as 3, ３ or ٣.
bool isDecimalDigit(char32_t c);

// A character that shows a glyph: not a control, format, separator, surrogate or unassigned
// code point (so U+200B and U+FEFF are not).
bool isGraphic(char32_t c);

// The value 0-9 of a decimal digit.
int decimalDigitValue(char32_t c);

// The text without white space at either end.
std::u32string_view trimWhiteSpace(std::u32string_view text);
std::string trimWhiteSpace(std::string_view utf8);

}  // namespace tabulon
