#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/xlsx_error.h"
#include "model/cell.h"
#include "sheet/area.h"

namespace tabulon::xlsx {

enum class SheetKind : std::uint8_t { worksheet, chartsheet, dialogsheet, macrosheet };

struct SheetInfo {
    std::string title;  // as the workbook names it (UTF-8)
    SheetKind kind = SheetKind::worksheet;
    bool hidden = false;       // hidden or very hidden; still a sheet like the others
    bool very_hidden = false;  // very hidden: only a program can show it again
};

// A rectangle of cells read in full, owning its texts.
class CellBlock {
  public:
    CellBlock() = default;
    CellBlock(CellBlock&&) noexcept = default;
    CellBlock& operator=(CellBlock&&) noexcept = default;
    CellBlock(const CellBlock&) = delete;
    CellBlock& operator=(const CellBlock&) = delete;

    const CellRect& rect() const { return rect_; }
    std::size_t rowCount() const { return rect_.rows.size(); }
    // The i-th row (0-based) of the block, one cell per column.
    Row row(std::size_t i) const;

  private:
    friend class Workbook;
    struct BlockSink;
    CellRect rect_;
    std::vector<Cell> cells_;                          // row after row
    std::vector<std::unique_ptr<std::string>> texts_;  // owners of the cells' texts
};

// A workbook opened read-only. Sheets are read as streams: no sheet is ever held in memory
// whole; only the shared-strings table is (stored compactly).
//
//     Workbook book(path);
//     for (std::size_t i = 0; i < book.sheets().size(); ++i) {
//         if (book.sheets()[i].kind != SheetKind::worksheet) continue;
//         struct Writer : RowSink {
//             void start(Span cols) override { /* (re)open the output; cols.size() fields */ }
//             void row(const Row& r) override { /* r.cells[0..] left to right */ }
//         } writer;
//         book.read(i, Area::usedRange(), writer);
//     }
//
// Every failure of the file throws XlsxError naming the file, the part, the sheet and the cause.
// Misuse by the caller is no failure of the file: a sheet index from sheets().size() on throws
// std::out_of_range, a span holding row or column 0 std::invalid_argument.
class Workbook {
  public:
    explicit Workbook(const std::filesystem::path& path);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // All sheets in workbook order: worksheets, chart sheets, dialog and macro sheets.
    const std::vector<SheetInfo>& sheets() const;
    // The sheet whose title equals title exactly (case and spaces count).
    std::optional<std::size_t> findSheet(std::string_view title) const;
    DateSystem dateSystem() const;

    // The threads the reader may use. 1 (the default) reads on the calling thread alone; from 2
    // on, large parts (4 MB and more) inflate on a thread of their own and a large sheet part is
    // scanned on this many threads at once, its rows coming as one scanner gives them.
    void setThreads(std::size_t threads);

    // Bounding box of the sheet's non-empty cells (a measuring pass, done once per sheet and
    // shared with read()). Empty for a sheet without values and for chart sheets.
    CellRect usedRange(std::size_t sheet);

    // Streams the rows of an area top to bottom to sink: rows the file lacks come as rows of
    // empty cells, every row has one cell per column of the area. See RowSink::start for when
    // an area starts over. An area that takes a span from the used range of a sheet without
    // values gives no rows. Chart sheets read as sheets without values.
    void read(std::size_t sheet, const Area& area, RowSink& sink);

    // The block between two corner references (in either order), read in full.
    CellBlock readBlock(std::size_t sheet, CellRef corner1, CellRef corner2);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tabulon::xlsx
