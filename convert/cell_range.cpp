#include "cell_range.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <utility>

namespace tabulon {

namespace {

std::u32string decode(const std::string& utf8) {
    std::u32string text;
    text.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        text.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return text;
}

std::string encode(std::u32string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (char32_t c : text) {
        std::uint8_t buffer[U8_MAX_LENGTH];
        std::int32_t n = 0;
        // Every code point here came out of decode(): a valid scalar value.
        U8_APPEND_UNSAFE(buffer, n, static_cast<UChar32>(c));
        utf8.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    return utf8;
}

// White space as Unicode classifies it: space separators and the characters of the
// white-space, segment-separator and paragraph-separator directions (tab, line ends, U+3000).
bool isSpace(char32_t c) {
    auto cp = static_cast<UChar32>(c);
    if (u_charType(cp) == U_SPACE_SEPARATOR) return true;
    switch (u_charDirection(cp)) {
        case U_WHITE_SPACE_NEUTRAL:
        case U_BLOCK_SEPARATOR:
        case U_SEGMENT_SEPARATOR:
            return true;
        default:
            return false;
    }
}

bool isLetter(char32_t c) { return u_isalpha(static_cast<UChar32>(c)); }
bool isDigit(char32_t c) { return u_isdigit(static_cast<UChar32>(c)); }

std::u32string_view trim(std::u32string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

template <typename Char>
std::vector<std::basic_string<Char>> cutAt(std::basic_string_view<Char> text, Char separator) {
    std::vector<std::basic_string<Char>> pieces;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != text.npos; start = at + 1)
        pieces.emplace_back(text.substr(start, at - start));
    pieces.emplace_back(text.substr(start));
    return pieces;
}

bool allOf(std::u32string_view text, bool (*test)(char32_t)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), test);
}

// Decimal digits of any script as a row number; none for 0 or beyond the last sheet row.
std::optional<std::uint32_t> rowNumber(std::u32string_view digits) {
    if (!allOf(digits, isDigit)) return std::nullopt;
    std::uint64_t value = 0;
    for (char32_t c : digits) {
        value = value * 10 + static_cast<std::uint64_t>(u_charDigitValue(static_cast<UChar32>(c)));
        if (value > kMaxSheetRow) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

bool isAsciiLetter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

std::optional<std::uint32_t> columnFromLetters(std::u32string_view letters) {
    if (letters.empty() || letters.size() > 3) return std::nullopt;
    std::uint32_t value = 0;
    for (char32_t c : letters) {
        if (!isAsciiLetter(c)) return std::nullopt;
        char32_t upper = c >= U'a' ? c - (U'a' - U'A') : c;
        value = value * 26 + static_cast<std::uint32_t>(upper - U'A' + 1);
    }
    return value;
}

struct CellReference {
    std::uint32_t row;
    std::uint32_t column;
};

// Column letters, an optional "$" (A$1 is A1, as in Excel), then the row digits.
std::optional<CellReference> cellReference(std::u32string_view text) {
    std::size_t letters = 0;
    while (letters < text.size() && isAsciiLetter(text[letters])) ++letters;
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
    std::u32string text(trim(decode(entryText)));
    std::replace(text.begin(), text.end(), U'：', U':');
    std::replace(text.begin(), text.end(), U'，', U',');
    std::vector<std::string> areas;
    for (const auto& piece : cutAt<char32_t>(text, U',')) areas.push_back(encode(piece));
    return areas;
}

std::optional<std::uint32_t> columnNumber(const std::string& letters) {
    return columnFromLetters(decode(letters));
}

CellArea parseCellArea(const std::string& areaText) {
    const std::u32string text = decode(areaText);
    const auto pieces = cutAt<char32_t>(text, U':');
    const std::u32string start(trim(pieces[0]));
    const std::u32string end(pieces.size() == 2 ? trim(pieces[1]) : std::u32string_view(start));

    CellArea area;
    if (allOf(start, isLetter) && allOf(end, isLetter)) {
        area.kind = CellArea::Kind::WholeColumns;
        auto first = columnFromLetters(start), last = columnFromLetters(end);
        if (!first || !last)
            throw CellRangeError(CellRangeFault::BadColumnLetters, areaText,
                                 encode(first ? end : start));
        area.firstColumn = *first;
        area.lastColumn = *last;
        order(area.firstColumn, area.lastColumn);
        return area;
    }
    if (allOf(start, isDigit) && allOf(end, isDigit)) {
        area.kind = CellArea::Kind::WholeRows;
        auto first = rowNumber(start), last = rowNumber(end);
        if (!first || !last) throw CellRangeError(CellRangeFault::UnknownForm, areaText);
        area.firstRow = *first;
        area.lastRow = *last;
        order(area.firstRow, area.lastRow);
        return area;
    }
    auto looksLikeReference = [](std::u32string_view t) {
        return !t.empty() && isLetter(t.front()) && isDigit(t.back());
    };
    if (looksLikeReference(start) && looksLikeReference(end)) {
        auto first = cellReference(start), last = cellReference(end);
        if (!first || !last) throw CellRangeError(CellRangeFault::BadReference, areaText);
        area.kind = CellArea::Kind::CellBlock;
        area.firstRow = first->row;
        area.lastRow = last->row;
        area.firstColumn = first->column;
        area.lastColumn = last->column;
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
            return CellRect{usedRange->firstRow, usedRange->lastRow, area.firstColumn,
                            area.lastColumn};
        case CellArea::Kind::WholeRows:
            if (!usedRange) return std::nullopt;
            return CellRect{area.firstRow, area.lastRow, usedRange->firstColumn,
                            usedRange->lastColumn};
        case CellArea::Kind::CellBlock:
            break;
    }
    return CellRect{area.firstRow, area.lastRow, area.firstColumn, area.lastColumn};
}

}  // namespace tabulon
