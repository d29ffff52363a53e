#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>

#include "cell.h"

namespace tabulon::xlsx {

double Cell::number() const {
    std::string_view t = text;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond double's range: as strtod does, overflow saturates and underflow goes to zero.
        return std::strtod(std::string(t).c_str(), nullptr);
    }
    return value;
}

std::optional<std::uint32_t> column_number(std::string_view letters) {
    if (letters.empty() || letters.size() > 3) return std::nullopt;
    std::uint32_t n = 0;
    for (char c : letters) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return std::nullopt;
        n = n * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
    }
    return n;
}

std::optional<CellRef> parse_cell_ref(std::string_view text) {
    std::size_t letters = 0;
    while (letters < text.size() && ((text[letters] >= 'A' && text[letters] <= 'Z') ||
                                     (text[letters] >= 'a' && text[letters] <= 'z')))
        ++letters;
    const auto col = column_number(text.substr(0, letters));
    const std::string_view digits = text.substr(letters);
    if (!col || digits.empty() || digits.size() > 7) return std::nullopt;
    std::uint32_t row = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        row = row * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (row < 1 || row > max_row) return std::nullopt;
    return CellRef{row, *col};
}

std::optional<CellRect> parse_rect(std::string_view text) {
    const auto colon = text.find(':');
    const auto a = parse_cell_ref(text.substr(0, colon));
    const auto b = colon == std::string_view::npos ? a : parse_cell_ref(text.substr(colon + 1));
    if (!a || !b) return std::nullopt;
    return CellRect{{std::min(a->row, b->row), std::max(a->row, b->row)},
                    {std::min(a->col, b->col), std::max(a->col, b->col)}};
}

}  // namespace tabulon::xlsx
