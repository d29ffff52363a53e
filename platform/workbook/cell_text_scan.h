#pragma once
// The bytes of a cell text that its way into the sheet XML may change, found many at a time:
// most texts have none, and the rest have few, so the writer copies the runs between them.

#include <cstddef>
#include <string_view>

namespace tabulon::workbook {

// Whether the byte may need care on its way into the sheet XML: a control character (below
// 0x20: the _xHHHH_ form, CR's character reference, NUL; tab and line feed among them, though
// they pass as they are), 0xEF (the first byte of U+FFFE and U+FFFF), '_' (the start of a
// literal _xHHHH_), and '&', '<', '>' (the XML escapes; '"' needs none in element text).
constexpr bool mayNeedCare(unsigned char byte) {
    return byte < 0x20 || byte == 0xEF || byte == '_' || byte == '&' || byte == '<' || byte == '>';
}

// The position of the first byte at or after `from` for which mayNeedCare holds; text.size()
// when there is none (also when from >= text.size()). Reads 16 bytes at a time with SSE2 where
// the compiler targets it (every x86-64), else as findByteNeedingCareByWords.
std::size_t findByteNeedingCare(std::string_view text, std::size_t from);

// The same, 8 bytes at a time in a 64-bit word: the form for processors without SSE2.
std::size_t findByteNeedingCareByWords(std::string_view text, std::size_t from);

}  // namespace tabulon::workbook
