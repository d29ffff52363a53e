#pragma once

#include <cstdint>
#include <string_view>

namespace tabulon::xlsx {

// Built-in number formats that show dates or times: 14-22 and 45-47, and the East Asian ones
// that Chinese, Japanese and Korean Excel write by id alone, without a format code (27-36, 50-58).
bool isBuiltinDateFormat(std::uint32_t id);

// Whether a format code shows a date or time: it holds d, m, y, h or s (either case) outside
// quoted text, [brackets] (colours, locales, conditions) and escaped characters (\x, and the
// padding and fill forms _x and *x, whose character is never a format letter).
bool isDateFormatCode(std::string_view code);

// Whether a format code shows an elapsed time: it holds an elapsed unit in brackets ([h], [mm],
// [ss]: one or more of the same letter h, m or s, either case) outside quoted text and escaped
// characters.
bool isElapsedTimeFormatCode(std::string_view code);

// Built-in format 46, [h]:mm:ss, the one built-in elapsed-time format (also a date format above).
bool isBuiltinElapsedTimeFormat(std::uint32_t id);

}  // namespace tabulon::xlsx
