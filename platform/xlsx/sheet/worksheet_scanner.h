#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_source.h"
#include "model/cell.h"
#include "model/shared_strings.h"
#include "model/styles.h"
#include "sheet/sheet_rows.h"
#include "xml/xml_scanner.h"

namespace tabulon::xlsx {

// Reads a worksheet part front to back, one <row> at a time. Rows and cells without an r
// attribute follow the one before; values are typed as the cell's t attribute says.
class WorksheetScanner final : public SheetRows {
  public:
    WorksheetScanner(std::unique_ptr<ByteSource> source, const SharedStrings& strings,
                     const Styles& styles);

    // Where the sheet data's content begins: what reading a later piece of the part needs.
    struct Continuation {
        XmlScanner::Context xml;
        std::size_t sheet_data_depth;
        std::optional<CellRect> dimension;
    };
    // Right after construction: none unless the scanner stands inside <sheetData>.
    std::optional<Continuation> continuation() const;
    // A scanner of a piece of the part that starts at byte offset of it, between two elements
    // of the sheet data. A row without a number of its own in a piece counts from row 0; its
    // number_follows tells that it follows the row before.
    WorksheetScanner(std::unique_ptr<ByteSource> source, const SharedStrings& strings,
                     const Styles& styles, const Continuation& at, std::uint64_t offset);
    // From here on the source may end between two elements of the sheet data: nextRow then
    // gives false and pieceEnded() true.
    void endPiece();
    bool pieceEnded() const { return in_sheet_data_; }

    // The range recorded in <dimension>, if it precedes the cells and reads as a range.
    const std::optional<CellRect>& recordedDimension() const override { return dimension_; }

    // Fills row with the next <row>; false once the sheet data has ended, by which time the
    // whole part has been read (so its CRC has been checked). A row whose r attribute lies
    // outside wanted (when given) comes without its cells.
    bool nextRow(ScannedRow& row, Span wanted = {}) override;

  private:
    void readToSheetData();
    void checkRoot() const;
    void readCell(ScannedRow& row, std::uint32_t& previous_col,
                  std::optional<std::uint32_t>& row_from_cell);
    void readTextInto(std::string& out);
    void readInlineString(std::string& out);
    void finishDocument();
    [[noreturn]] void fail(const std::string& what) const;

    std::unique_ptr<ByteSource> source_;
    XmlScanner xml_;
    const SharedStrings& strings_;
    const Styles& styles_;
    std::optional<CellRect> dimension_;
    bool in_sheet_data_ = false;
    std::size_t sheet_data_depth_ = 0;
    std::uint32_t previous_row_ = 0;
    std::string raw_;                      // a value's text before escapes are decoded
    std::vector<std::size_t> arena_refs_;  // per cell: offset in the arena, or npos
};

}  // namespace tabulon::xlsx
