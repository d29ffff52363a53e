#pragma once
// The grid of a worksheet as the XLSX format lays it out, shared by the reader, the writer and
// the converters: the sheet's limits, cell references, rectangles of cells, column letters and
// the date system that a workbook counts its serial dates in.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon {

// Rows 1..1048576 and columns A..XFD. A reference may name columns up to ZZZ (three letters),
// but a worksheet holding a cell beyond XFD is damaged.
inline constexpr std::uint32_t kMaxRows = 1'048'576;
inline constexpr std::uint32_t kMaxColumns = 16'384;          // XFD
inline constexpr std::uint32_t kMaxReferenceColumn = 18'278;  // ZZZ
// A sheet's title holds at most 31 characters and a cell's text at most 32,767, both counted
// in UTF-16 code units as Excel counts them.
inline constexpr std::size_t kMaxSheetTitleCharacters = 31;
inline constexpr std::size_t kMaxCellCharacters = 32'767;

// How a workbook counts its serial day numbers: in the 1900 system serial 1 is 1900-01-01 and
// serial 60 Excel's phantom 1900-02-29, so that later serials count from 1899-12-30; in the 1904
// system serial 0 is 1904-01-01.
enum class DateSystem : std::uint8_t { Excel1900, Excel1904 };

// A 1-based inclusive span of rows or columns; first == 0 means no span at all.
struct Span {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    bool empty() const { return first == 0; }
    std::uint32_t size() const { return empty() ? 0 : last - first + 1; }
    friend bool operator==(const Span&, const Span&) = default;
};

// A rectangle of cells; an empty rectangle has empty spans.
struct CellRect {
    Span rows;
    Span cols;
    bool empty() const { return rows.empty() || cols.empty(); }
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

// One cell's place: row and column from 1 (column A is 1).
struct CellRef {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    friend bool operator==(const CellRef&, const CellRef&) = default;
};

// Column letters A-Z (either case), one to three, as a column number in bijective base 26
// (A 1, Z 26, AA 27, XFD 16384); none for any other text and for columns after XFD.
std::optional<std::uint32_t> columnNumber(std::string_view letters);

// The letters of a column from 1 to 18278 (1 A, 27 AA) into out, which has room for three;
// returns how many were written.
std::size_t columnLetters(std::uint32_t column, char* out);
std::string columnLetters(std::uint32_t column);
// A cell's reference (B7).
std::string cellName(std::uint32_t row, std::uint32_t column);

// A reference such as "B3" or "ab12" as a worksheet's cells name themselves: one to three
// letters (up to ZZZ), then the row's decimal digits (1..1048576). Anything else, "$"
// included, is refused.
std::optional<CellRef> parseCellRef(std::string_view text);
// "A1" or "A1:C3" as written in a worksheet's <dimension>; corners are put in order.
std::optional<CellRect> parseRect(std::string_view text);

}  // namespace tabulon
