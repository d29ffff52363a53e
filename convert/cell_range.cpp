/*
 * Turns the text of a cell-range entry into rectangles in three stages. The entry is first cut
 * into area texts, each of which is then classified as whole columns, whole rows or a cell block
 * with its bounds put in order; both stages work on UTF-32 so that one element is one character.
 * Last, a classified area is combined with a sheet's used range, which supplies the bounds that
 * the text leaves open. Classification needs no sheet, so one parsed area can serve many sheets.
 * Bad text surfaces as CellRangeError during classification, while a missing used range yields no
 * value.
 */
#include "cell_range.h"

#include <algorithm>
#include <utility>

#include "messages.h"
#include "unicode_text.h"

namespace tabulon {

namespace {

template <typename Char>
std::vector<std::basic_string<Char>> cutAt(std::basic_string_view<Char> text, Char separator) {
    // There is one more piece than there are separators, so even an empty text gives one empty
    // piece and callers may read the first without a check.
    std::vector<std::basic_string<Char>> pieces;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != text.npos; start = at + 1)
        pieces.emplace_back(text.substr(start, at - start));
    pieces.emplace_back(text.substr(start));
    return pieces;
}

bool allOf(std::u32string_view text, bool (*test)(char32_t)) {
    // std::all_of is true for an empty range; the extra test keeps an empty text from passing as
    // letters or digits.
    return !text.empty() && std::all_of(text.begin(), text.end(), test);
}

// Decimal digits of any script as a row number; none for 0 or beyond the last sheet row.
std::optional<std::uint32_t> rowNumber(std::u32string_view digits) {
    if (!allOf(digits, isDecimalDigit)) return std::nullopt;
    std::uint64_t value = 0;
    for (char32_t c : digits) {
        value = value * 10 + static_cast<std::uint64_t>(decimalDigitValue(c));
        // Checking after each digit keeps the value small, so a digit string of any length cannot
        // overflow it.
        if (value > kMaxRows) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

bool isAsciiLetter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

std::optional<std::uint32_t> columnFromLetters(std::u32string_view letters) {
    if (letters.size() > 3 || !std::all_of(letters.begin(), letters.end(), isAsciiLetter))
        return std::nullopt;
    // Narrowing each character to char loses nothing here, as only A-Z and a-z get this far.
    const std::string ascii(letters.begin(), letters.end());
    return columnNumber(ascii);
}

struct CellReference {
    std::uint32_t row;
    std::uint32_t column;
};

// Column letters, an optional "$" (A$1 is A1, as in Excel), then the row digits.
std::optional<CellReference> cellReference(std::u32string_view text) {
    std::size_t letters = 0;
    while (letters < text.size() && isAsciiLetter(text[letters])) ++letters;
    // For "B$12" the letters are "B" and the row digits "12"; for "A1B2" the rest is "1B2", which
    // rowNumber refuses.
    auto column = columnFromLetters(text.substr(0, letters));
    std::u32string_view rest = text.substr(letters);
    if (!rest.empty() && rest.front() == U'$') rest.remove_prefix(1);
    auto row = rowNumber(rest);
    if (!column || !row) return std::nullopt;
    return CellReference{*row, *column};
}

template <typename Number>
void order(Number& first, Number& last) {
    if (first > last) std::swap(first, last);
}

}  // namespace

CellRangeError::CellRangeError(CellRangeFault fault, std::string areaText, std::string detail)
    : std::runtime_error(fault == CellRangeFault::BadReference ? kCellReferenceWrong
                                                               : kCellRangeWrong),
      fault_(fault),
      areaText_(std::move(areaText)),
      detail_(std::move(detail)) {}

std::vector<std::string> splitCellRangeText(const std::string& entryText) {
    std::u32string text(trimWhiteSpace(decodeUtf8(entryText)));
    std::replace(text.begin(), text.end(), U'：', U':');
    std::replace(text.begin(), text.end(), U'，', U',');
    std::vector<std::string> areas;
    // Pieces are not trimmed here; parseCellArea trims around each bound.
    for (const auto& piece : cutAt<char32_t>(text, U',')) areas.push_back(encodeUtf8(piece));
    return areas;
}

CellArea parseCellArea(const std::string& areaText) {
    const std::u32string text = decodeUtf8(areaText);
    const auto pieces = cutAt<char32_t>(text, U':');
    const std::u32string start(trimWhiteSpace(pieces[0]));
    // A single bound serves as both ends, so "C" is read as C:C.
    const std::u32string end(pieces.size() == 2 ? trimWhiteSpace(pieces[1])
                                                : std::u32string_view(start));

    CellArea area;
    // isLetter is wider than A-Z on purpose of the fault: letters of another script are reported
    // as BadColumnLetters, not as UnknownForm.
    if (allOf(start, isLetter) && allOf(end, isLetter)) {
        area.kind = CellArea::Kind::WholeColumns;
        auto first = columnFromLetters(start), last = columnFromLetters(end);
        if (!first || !last)
            throw CellRangeError(CellRangeFault::BadColumnLetters, areaText,
                                 encodeUtf8(first ? end : start));
        area.firstColumn = *first;
        area.lastColumn = *last;
        order(area.firstColumn, area.lastColumn);
        return area;
    }
    if (allOf(start, isDecimalDigit) && allOf(end, isDecimalDigit)) {
        area.kind = CellArea::Kind::WholeRows;
        auto first = rowNumber(start), last = rowNumber(end);
        if (!first || !last) throw CellRangeError(CellRangeFault::UnknownForm, areaText);
        area.firstRow = *first;
        area.lastRow = *last;
        order(area.firstRow, area.lastRow);
        return area;
    }
    // Deliberately loose, looking only at the first and last characters: "A1B2" passes and is then
    // refused as BadReference, while "$A$1" fails and ends as UnknownForm.
    auto looksLikeReference = [](std::u32string_view t) {
        return !t.empty() && isLetter(t.front()) && isDecimalDigit(t.back());
    };
    if (looksLikeReference(start) && looksLikeReference(end)) {
        auto first = cellReference(start), last = cellReference(end);
        if (!first || !last) throw CellRangeError(CellRangeFault::BadReference, areaText);
        area.kind = CellArea::Kind::CellBlock;
        area.firstRow = first->row;
        area.lastRow = last->row;
        area.firstColumn = first->column;
        area.lastColumn = last->column;
        // Rows and columns are ordered separately, so the corners D1:A4 become A1:D4.
        order(area.firstRow, area.lastRow);
        order(area.firstColumn, area.lastColumn);
        return area;
    }
    throw CellRangeError(CellRangeFault::UnknownForm, areaText);
}

bool needsUsedRange(const CellArea& area) { return area.kind != CellArea::Kind::CellBlock; }

std::optional<CellRect> areaRect(const CellArea& area, const std::optional<CellRect>& usedRange) {
    switch (area.kind) {
        case CellArea::Kind::WholeColumns:
            if (!usedRange) return std::nullopt;
            // With used rows 2 to 10, C:E gives C2:E10; the named columns are kept even where they
            // reach past the used ones.
            return CellRect{usedRange->rows, {area.firstColumn, area.lastColumn}};
        case CellArea::Kind::WholeRows:
            if (!usedRange) return std::nullopt;
            return CellRect{{area.firstRow, area.lastRow}, usedRange->cols};
        case CellArea::Kind::CellBlock:
            break;
    }
    // A cell block ignores the used range, so it has a rectangle even on a sheet without values.
    return CellRect{{area.firstRow, area.lastRow}, {area.firstColumn, area.lastColumn}};
}

}  // namespace tabulon
