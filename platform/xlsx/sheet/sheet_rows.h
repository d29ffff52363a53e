#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/cell.h"

namespace tabulon::xlsx {

// One <row> element as the worksheet holds it: cells in document order, each with its column.
struct ScannedRow {
    struct Entry {
        std::uint32_t col;
        Cell cell;
    };
    std::uint32_t number = 0;
    std::vector<Entry> cells;
    bool has_value = false;       // at least one cell is not empty
    bool number_follows = false;  // no number of its own: the row before's plus one
    std::uint64_t offset = 0;     // of its start tag in the part
    std::string arena;            // bytes of the texts that are not shared strings
};

// The rows of a worksheet part in document order.
class SheetRows {
  public:
    virtual ~SheetRows() = default;
    // The range recorded in <dimension>, if it precedes the cells and reads as a range.
    virtual const std::optional<CellRect>& recordedDimension() const = 0;
    // Fills row with the next <row>; false once the sheet data has ended, by which time the
    // whole part has been read (so its CRC has been checked). A row whose r attribute lies
    // outside wanted (when given) may come without its cells.
    virtual bool nextRow(ScannedRow& row, Span wanted = {}) = 0;
};

}  // namespace tabulon::xlsx
