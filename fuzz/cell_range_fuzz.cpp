// Feeds any text to the cell-range entry: splitting and classifying never crash, and every
// rectangle that comes out lies within the sheet's bounds with its corners in order.

#include <cstddef>
#include <cstdint>
#include <string>

#include "cell_range.h"

using namespace tabulon;

static void check(bool holds) {
    if (!holds) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string entry(reinterpret_cast<const char*>(data), size);
    const CellRect used{{2, 40}, {3, 9}};
    for (const auto& text : splitCellRangeText(entry)) {
        try {
            auto rect = areaRect(parseCellArea(text), used);
            check(rect.has_value());
            check(rect->rows.first >= 1 && rect->rows.first <= rect->rows.last);
            check(rect->rows.last <= kMaxRows);
            check(rect->cols.first >= 1 && rect->cols.first <= rect->cols.last);
            check(rect->cols.last <= kMaxColumns);
        } catch (const CellRangeError& e) {
            check(e.areaText() == text);
        }
    }
    return 0;
}
