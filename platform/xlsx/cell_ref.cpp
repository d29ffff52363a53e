/*
 * Turns text from a worksheet into values: a cell's stored number into a double, and column
 * letters, cell references and ranges into 1-based numbers. The parsers return nullopt for text
 * they refuse. parse_rect relies on parse_cell_ref, which does its own letter arithmetic instead
 * of calling column_number.
 */
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>

#include "cell.h"

namespace tabulon::xlsx {

double Cell::number() const {
    std::string_view t = text;
    // from_chars accepts no leading plus sign.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond double's range: as strtod does, overflow saturates and underflow goes to zero.
        return std::strtod(std::string(t).c_str(), nullptr);
    }
    // Text that is no number leaves value at 0, and characters after a number are ignored.
    return value;
}

std::optional<std::uint32_t> column_number(std::string_view letters) {
    if (letters.empty() || letters.size() > 3) return std::nullopt;
    std::uint32_t n = 0;
    for (char c : letters) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return std::nullopt;
        // A counts as 1, not 0: "AB" gives 1 * 26 + 2 = 28.
        n = n * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
    }
    return n;
}

// One pass, since every cell of a worksheet names its reference.
std::optional<CellRef> parse_cell_ref(std::string_view text) {
    std::size_t i = 0;
    std::uint32_t col = 0;
    // Goes on to a fourth letter so that the check below can refuse "ABCD1".
    for (; i < text.size() && i <= 3; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Unsigned wrap turns characters below the letter into huge values, so one comparison
        // tests both ends.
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
    // At most seven digits may follow, which keeps row within 32 bits.
    if (letters == 0 || letters > 3 || text.size() - letters > 7 || letters == text.size())
        return std::nullopt;
    std::uint32_t row = 0;
    for (; i < text.size(); ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - static_cast<unsigned>('0');
        if (digit > 9) return std::nullopt;
        row = row * 10 + digit;
    }
    if (row < 1 || row > max_row) return std::nullopt;
    return CellRef{row, col};
}

std::optional<CellRect> parse_rect(std::string_view text) {
    const auto colon = text.find(':');
    const auto a = parse_cell_ref(text.substr(0, colon));
    const auto b = colon == std::string_view::npos ? a : parse_cell_ref(text.substr(colon + 1));
    if (!a || !b) return std::nullopt;
    // "C3:A1" gives rows 1 to 3 and columns 1 to 3, the same as "A1:C3".
    return CellRect{{std::min(a->row, b->row), std::max(a->row, b->row)},
                    {std::min(a->col, b->col), std::max(a->col, b->col)}};
}

}  // namespace tabulon::xlsx
