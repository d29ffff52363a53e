#pragma once

#include <string>
#include <string_view>

namespace tabulon::xlsx {

// Appends text with the workbook's escapes decoded: "_xHHHH_" stands for the UTF-16 code unit
// HHHH (Excel writes "_x000D_" for a carriage return and "_x005F_" for a literal "_"). A
// surrogate pair is two escapes in a row; an escape of a lone surrogate stays as written.
void appendUnescaped(std::string& out, std::string_view text);

}  // namespace tabulon::xlsx
