/*
 * Turns the sheet-selection texts into positions in a workbook's sheet list. The caption and the
 * number text are read separately, each giving none when it does not parse, and chooseSheets
 * applies a mode with its number or name. A choice that matches no sheet falls back to every
 * worksheet instead of failing.
 */
#include "sheet_choice.h"

#include <limits>

#include "unicode_text.h"

namespace tabulon {

std::optional<SheetMode> sheetModeFromText(std::string_view caption) {
    if (caption == kAllSheetsText) return SheetMode::All;
    if (caption == kSheetByNumberText) return SheetMode::ByNumber;
    if (caption == kSheetByNameText) return SheetMode::ByName;
    return std::nullopt;
}

std::optional<std::int64_t> sheetNumber(std::string_view text) {
    const std::u32string decoded = decodeUtf8(text);
    std::u32string_view digits = trimWhiteSpace(decoded);
    bool negative = false;
    if (!digits.empty() && (digits.front() == U'-' || digits.front() == U'+')) {
        negative = digits.front() == U'-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (char32_t c : digits) {
        if (!isDecimalDigit(c)) return std::nullopt;
        const int digit = decimalDigitValue(c);
        // Tested before multiplying, so the signed arithmetic cannot overflow. Once at kLimit the
        // value stays there, but the loop runs on so that a later non-digit still gives none.
        value = value > (kLimit - digit) / 10 ? kLimit : value * 10 + digit;
    }
    return negative ? -value : value;
}

std::vector<std::size_t> chooseSheets(const std::vector<SheetListing>& sheets, SheetMode mode,
                                      std::int64_t number, std::string_view name) {
    std::vector<std::size_t> worksheets;
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i].isWorksheet) worksheets.push_back(i);
    switch (mode) {
        case SheetMode::All:
            break;
        case SheetMode::ByNumber:
            // With worksheets at positions 0 and 2 around a chart sheet, number 2 gives position
            // 2. Number 0 must fail here, or the index would wrap.
            if (number >= 1 && static_cast<std::uint64_t>(number) <= worksheets.size())
                return {worksheets[static_cast<std::size_t>(number - 1)]};
            break;
        case SheetMode::ByName:
            for (std::size_t i = 0; i < sheets.size(); ++i)
                if (sheets[i].name == name) return {i};
            break;
    }
    return worksheets;
}

}  // namespace tabulon
