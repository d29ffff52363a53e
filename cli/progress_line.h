#pragma once
// The live progress line of tabulon-convert: "[3/10] path (4096 rows)", made to fit the
// terminal's width. A line wider than the terminal would wrap, and the carriage return that
// redraws it would then go back to its last row only, leaving the rest on the screen.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tabulon::cli {

// The columns a text takes on a terminal: two for the wide East Asian characters, one for
// every other character.
std::size_t terminalColumns(const std::string& text);
std::size_t terminalColumns(char32_t c);

// The line for input `index` (from 0) of `count`, with its rows when there are any, in at most
// `maxColumns` columns: a path too long for them keeps its end (the file's name) after "...".
// What cannot be shortened (the counter and the rows) is kept whole.
std::string progressLine(std::size_t index, std::size_t count, const std::string& path,
                         std::int64_t rows, std::size_t maxColumns);

}  // namespace tabulon::cli
