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
    // What a cell's t attribute says its value is.
    enum class CellType : std::uint8_t;
    static CellType cellType(std::string_view t);

    void readToSheetData();
    void checkRoot() const;
    // Reads one <c> into row: its column, its children and its typed value.
    void readCell(ScannedRow& row, std::uint32_t& previous_col,
                  std::optional<std::uint32_t>& row_from_cell);
    // The cell's column, from its r attribute (ref) or after the cell before; the first cell
    // that names its row gives row_from_cell.
    std::uint32_t cellColumn(const XmlScanner::Attribute* ref, std::uint32_t previous_col,
                             std::optional<std::uint32_t>& row_from_cell) const;
    // Reads the cell's children: the first <v> into raw_ and, for an inline string, its <is>
    // into inline_text; true when it had one.
    bool readCellChildren(CellType type, std::string& inline_text);
    // The cell's value as its type says, its text kept in the row's arena where it has one of
    // its own (arena_offset, else npos).
    Cell typedCell(CellType type, std::uint32_t style, const std::string* inline_text,
                   ScannedRow& row, std::size_t& arena_offset) const;
    // Appends text to the row's arena, decoding its _xHHHH_ escapes when unescape is set, cut
    // to a cell's limit; returns where it begins.
    std::size_t keepInArena(ScannedRow& row, Cell& cell, std::string_view text,
                            bool unescape) const;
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
