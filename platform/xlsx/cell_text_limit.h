#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulon::xlsx {

// A cell holds at most 32,767 characters, as Excel counts them (UTF-16 code units). A file that
// stores a longer text gives its first 32,767 characters; the rest is read and checked, but not
// kept, so a text of any length costs no more memory than the longest one Excel can hold.
inline constexpr std::size_t max_cell_characters = 32767;

// Bytes of a cell's text as stored, before "_xHHHH_" escapes are decoded, that always hold its
// first max_cell_characters characters: no form of one code unit is longer than an escape.
inline constexpr std::size_t max_cell_stored_bytes = 8 * max_cell_characters;

// Appends piece to a cell's stored text, keeping at most max_cell_stored_bytes of it.
void append_within_cell_limit(std::string& stored, std::string_view piece);

// Cuts the UTF-8 text that starts at byte from of text to its first max_cell_characters
// characters; a character is kept whole or not at all.
void cap_cell_text(std::string& text, std::size_t from = 0);

}  // namespace tabulon::xlsx
