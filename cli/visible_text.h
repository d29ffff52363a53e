#pragma once
// Text from files (names of files and sheets) made safe to show on a terminal: a control
// character or a byte that starts no UTF-8 character would otherwise reach the terminal raw,
// where an escape sequence in a file name can move the cursor, recolour or retitle the window.

#include <string>
#include <string_view>

namespace tabulon::cli {

// The text with every C0 control character, DEL and invalid UTF-8 byte written as "\xNN" and
// every C1 control character as "\uNNNN"; every other character is kept, backslashes too.
// Line feeds are kept where `lines` says so: the line breaks of a message of several lines.
enum class LineBreaks { Escaped, Kept };
std::string visibleText(std::string_view text, LineBreaks lines = LineBreaks::Escaped);

}  // namespace tabulon::cli
