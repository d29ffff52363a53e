#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/cell_grid.h"

namespace tabulon::xlsx {

// A file that stores a text longer than a cell holds (kMaxCellCharacters) gives its first
// 32,767 characters; the rest is read and checked, but not kept, so a text of any length costs
// no more memory than the longest one Excel can hold.
//
// Bytes of a cell's text as stored, before "_xHHHH_" escapes are decoded, that always hold its
// first kMaxCellCharacters characters: no form of one code unit is longer than an escape.
inline constexpr std::size_t max_cell_stored_bytes = 8 * kMaxCellCharacters;

// Appends piece to a cell's stored text, keeping at most max_cell_stored_bytes of it.
void appendWithinCellLimit(std::string& stored, std::string_view piece);

// Cuts the UTF-8 text that starts at byte from of text to its first kMaxCellCharacters
// characters; a character is kept whole or not at all.
void capCellText(std::string& text, std::size_t from = 0);

}  // namespace tabulon::xlsx
