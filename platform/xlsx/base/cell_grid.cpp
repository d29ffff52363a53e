/*
 * Converts between column numbers, column letters and cell references, counting in base 26 with
 * digits 1 to 26 and no zero. Parsing reports bad text as nullopt rather than throwing. parseRect
 * builds on parseCellRef, and cellName on columnLetters.
 */
#include "base/cell_grid.h"

#include <algorithm>

namespace tabulon {

std::optional<std::uint32_t> columnNumber(std::string_view letters) {
    if (letters.empty() || letters.size() > 3) return std::nullopt;
    std::uint32_t n = 0;
    for (char c : letters) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return std::nullopt;
        n = n * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
    }
    // Three letters reach 18278 (ZZZ), so the length check alone does not stop at XFD.
    if (n > kMaxColumns) return std::nullopt;
    return n;
}

std::size_t columnLetters(std::uint32_t column, char* out) {
    char reversed[3];
    std::size_t count = 0;
    // Taking 1 off before dividing makes up for the missing zero: 28 gives B, then rest 1 gives A,
    // reversed to AB. Column 0 writes nothing.
    for (std::uint32_t rest = column; rest > 0 && count < 3; rest = (rest - 1) / 26)
        reversed[count++] = static_cast<char>('A' + (rest - 1) % 26);
    for (std::size_t i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
    return count;
}

std::string columnLetters(std::uint32_t column) {
    char letters[3];
    return std::string(letters, columnLetters(column, letters));
}

std::string cellName(std::uint32_t row, std::uint32_t column) {
    return columnLetters(column) + std::to_string(row);
}

// One pass, since every cell of a worksheet names its reference.
std::optional<CellRef> parseCellRef(std::string_view text) {
    std::size_t i = 0;
    std::uint32_t col = 0;
    // Reads as far as a fourth letter so that the check below can refuse it.
    for (; i < text.size() && i <= 3; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Bytes below the letter wrap round to huge values, so one comparison tests both ends.
        const unsigned upper = c - 'A';
        const unsigned lower = c - 'a';
        if (upper < 26u) {
            col = col * 26 + upper + 1;
        } else if (lower < 26u) {
            col = col * 26 + lower + 1;
        } else {
            break;
        }
    }
    const std::size_t letters = i;
    // Seven digits at most keep row under 10,000,000, so it cannot overflow before its range
    // check.
    if (letters == 0 || letters > 3 || text.size() - letters > 7 || letters == text.size())
        return std::nullopt;
    std::uint32_t row = 0;
    for (; i < text.size(); ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - static_cast<unsigned>('0');
        if (digit > 9) return std::nullopt;
        row = row * 10 + digit;
    }
    if (row < 1 || row > kMaxRows) return std::nullopt;
    // Unlike columnNumber, this lets columns past XFD through.
    return CellRef{row, col};
}

std::optional<CellRect> parseRect(std::string_view text) {
    const auto colon = text.find(':');
    // Without a colon this takes the whole text, and the one cell serves as both corners.
    const auto a = parseCellRef(text.substr(0, colon));
    const auto b = colon == std::string_view::npos ? a : parseCellRef(text.substr(colon + 1));
    if (!a || !b) return std::nullopt;
    return CellRect{{std::min(a->row, b->row), std::max(a->row, b->row)},
                    {std::min(a->col, b->col), std::max(a->col, b->col)}};
}

}  // namespace tabulon
