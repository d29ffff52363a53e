#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tabulon::xlsx {

// Sheet limits of the format: columns A..XFD, rows 1..1048576. References may name columns up
// to ZZZ (three letters), but a worksheet holding a cell beyond XFD is damaged.
inline constexpr std::uint32_t max_row = 1048576;
inline constexpr std::uint32_t last_sheet_column = 16384;  // XFD
inline constexpr std::uint32_t max_column = 18278;         // ZZZ

enum class CellKind : std::uint8_t {
    empty,      // no value (no cell, an empty string, a formula without a stored result)
    number,     // text() holds the number as stored ("12", "0.1", "1E-3"), number() its value
    text,       // shared, inline or formula string
    boolean,    // text() "1" or "0"
    error,      // text() the error text, such as "#DIV/0!"
    date_text,  // an ISO 8601 date cell (t="d"): text() as stored
};

// How a number cell's format shows its number.
enum class NumberForm : std::uint8_t {
    plain,     // as a number
    date,      // a date or time: the number is a serial day count in the workbook's date system
    duration,  // an elapsed time ([h]:mm:ss and the like): the number is a length in days
};

// One cell's value. For a formula cell it is the value stored with the workbook. Views point into
// the reader's buffers: shared strings live as long as the Workbook; everything else as long as
// the row being delivered.
struct Cell {
    CellKind kind = CellKind::empty;
    // For numbers: how the cell's number format shows the number.
    NumberForm number_form = NumberForm::plain;
    std::string_view text;

    // The value of a number cell (a boolean gives 1 or 0).
    double number() const;
    bool is_empty() const { return kind == CellKind::empty; }
};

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

// One row of a requested rectangle: number is the sheet's row number, cells hold one cell per
// column of the rectangle from its first column to its last, left to right.
struct Row {
    std::uint32_t number = 0;
    std::uint32_t first_col = 0;
    std::span<const Cell> cells;
};

struct CellRef {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    friend bool operator==(const CellRef&, const CellRef&) = default;
};

// Column letters (one to three, either case: "A" is 1, "AA" 27, "ZZZ" 18278) to a number.
std::optional<std::uint32_t> column_number(std::string_view letters);
// A reference such as "B3" or "ab12": one to three letters, then the row's decimal digits
// (1..1048576). Anything else, "$" included, is refused.
std::optional<CellRef> parse_cell_ref(std::string_view text);
// "A1" or "A1:C3" as written in a worksheet's <dimension>; corners are put in order.
std::optional<CellRect> parse_rect(std::string_view text);

}  // namespace tabulon::xlsx
