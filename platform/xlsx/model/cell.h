#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/cell_grid.h"

namespace tabulon::xlsx {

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
    bool isEmpty() const { return kind == CellKind::empty; }
};

// One row of a requested rectangle: number is the sheet's row number, cells hold one cell per
// column of the rectangle from its first column to its last, left to right.
struct Row {
    std::uint32_t number = 0;
    std::uint32_t first_col = 0;
    std::span<const Cell> cells;
};

}  // namespace tabulon::xlsx
