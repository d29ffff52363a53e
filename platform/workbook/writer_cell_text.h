#pragma once
// Cell texts as the XLSX writer must be given them.

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulon::workbook {

// The length of a UTF-8 text in UTF-16 code units, the unit of Excel's 32,767-character limit.
std::size_t utf16Length(std::string_view utf8);

// The text to hand to libxlsxwriter so that a reader gets the original back. An XLSX cell
// text spells a character as _xHHHH_ and libxlsxwriter uses that form for control characters,
// but it passes a literal "_x0041_" through (read back as "A"), ends a text at NUL and writes
// U+FFFE and U+FFFF as they are, which XML 1.0 forbids; so a '_' that begins such a pattern
// becomes _x005F_, NUL becomes _x0000_, U+FFFE _xFFFE_ and U+FFFF _xFFFF_. Returns text itself
// (no copy) when nothing needs escaping, otherwise the escaped copy in buffer.
std::string_view escapeCellText(std::string_view text, std::string& buffer);

}  // namespace tabulon::workbook
