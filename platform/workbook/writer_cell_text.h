#pragma once
// Cell texts as the XLSX writer must be given them.

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulon::workbook {

// The length of a UTF-8 text in UTF-16 code units, the unit of Excel's 32,767-character limit.
std::size_t utf16Length(std::string_view utf8);

// The text to hand to the sheet writer so that a reader gets the original back. An XLSX cell
// text spells a character as _xHHHH_ and the sheet's XML uses that form for control
// characters, but a literal "_x0041_" would be read back as "A", and U+FFFE and U+FFFF, which
// XML 1.0 forbids, would pass as they are; so a '_' that begins such a pattern becomes _x005F_,
// NUL becomes _x0000_, U+FFFE _xFFFE_ and U+FFFF _xFFFF_. Returns text itself (no copy) when
// nothing needs escaping, otherwise the escaped copy in buffer.
std::string_view escapeCellText(std::string_view text, std::string& buffer);

}  // namespace tabulon::workbook
