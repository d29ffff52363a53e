#pragma once

#include <optional>

#include "model/cell.h"

namespace tabulon::xlsx {

// Which cells of a sheet to read. A missing span is taken from the sheet's used range (the
// bounding box of its non-empty cells): whole columns C:E give rows, whole rows 2:8 give cols,
// and the used range itself gives neither.
struct Area {
    std::optional<Span> rows;
    std::optional<Span> cols;

    static Area usedRange() { return {}; }
    static Area of(const CellRect& rect) { return {rect.rows, rect.cols}; }
};

// Receives the rows of an area, top to bottom, each with one cell per column.
class RowSink {
  public:
    virtual ~RowSink() = default;
    // Called before the first row, with the columns every row will hold. Called again when the
    // reader has to start the area over (the sheet's recorded dimension proved wrong, or its rows
    // are out of order): the rows delivered before are void and the sink drops them.
    virtual void start(Span cols) = 0;
    // One row; the cells are valid during the call only.
    virtual void row(const Row& row) = 0;
};

}  // namespace tabulon::xlsx
