#pragma once
// Cell-range expressions of the XLSX-to-CSV converter: the cell-range entry's text is split into
// area texts once per run, and each area text is turned into a rectangle of one sheet.
//
// An area is whole columns (C, C:E), whole rows (2, 2:8) or a block of cells (B2, A1:D4).
// Letters and digits of every script count when an area is classified; only A-Z (either case)
// name columns, and decimal digits of any script give row numbers (the full-width １:３ is rows
// 1 to 3). Bounds written in reverse order (E:C, 8:2, D4:A1) name the same rectangle as in
// order, as Excel reads them.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/cell_grid.h"

namespace tabulon {

// Why an area text names no rectangle.
enum class CellRangeFault {
    // A block of cells whose references are not column letters A-Z (one to three, A to XFD)
    // followed by a row number from 1 to 1048576, as in A1B2:C3 or XFE1.
    BadReference,
    // No known form: an empty text, A:3, A1:C, $A$1, or a whole-row number of 0 or above 1048576.
    UnknownForm,
    // Whole columns whose letters name no column: four or more letters, letters beyond A-Z, or
    // a column after XFD.
    BadColumnLetters,
};

class CellRangeError : public std::runtime_error {
  public:
    CellRangeError(CellRangeFault fault, std::string areaText, std::string detail = {});
    CellRangeFault fault() const { return fault_; }
    // The area text as the entry held it.
    const std::string& areaText() const { return areaText_; }
    // For BadColumnLetters: the letters that name no column.
    const std::string& detail() const { return detail_; }

  private:
    CellRangeFault fault_;
    std::string areaText_;
    std::string detail_;
};

// The entry's text cut into area texts: trimmed at both ends, full-width "：" and "，" made
// ":" and ",", then cut at every ",". Pieces are kept as they stand: an empty entry gives one
// empty area text, and a trailing comma an empty last one.
std::vector<std::string> splitCellRangeText(const std::string& entryText);

// An area text classified once, before any sheet is known.
struct CellArea {
    enum class Kind { WholeColumns, WholeRows, CellBlock };
    Kind kind = Kind::CellBlock;
    // The bounds the text names, in order; for whole columns the rows, and for whole rows the
    // columns, are unset here and come from the sheet's used range.
    std::uint32_t firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
};

// Classifies one area text; throws CellRangeError.
CellArea parseCellArea(const std::string& areaText);

// True when the area's rectangle depends on the sheet's used range.
bool needsUsedRange(const CellArea& area);

// The area's rectangle on a sheet whose used range is `usedRange` (none for a sheet without
// values). Empty (no value) when whole columns or whole rows meet a sheet without values.
std::optional<CellRect> areaRect(const CellArea& area, const std::optional<CellRect>& usedRange);

}  // namespace tabulon
