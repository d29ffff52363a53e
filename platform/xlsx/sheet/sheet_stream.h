#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "sheet/area.h"
#include "sheet/worksheet_scanner.h"

namespace tabulon::xlsx {

// What one whole pass over a sheet finds out.
struct SheetFacts {
    CellRect used;               // bounding box of the non-empty cells; empty when there are none
    bool rows_ascending = true;  // rows holding values come in strictly ascending order
};

// Delivers areas of one sheet in row order with bounded memory, in as few passes as it can:
// - rows taken from the used range need no pass of their own: leading rows without values are
//   not delivered, rows without values are held back until a row with values follows;
// - columns taken from the used range come from the sheet's recorded <dimension> when it is
//   plausible, and are verified by the same pass; when it proves wrong, the area starts over
//   with the columns that pass has measured;
// - rows out of order are detected; the area then starts over in passes that each gather a
//   bounded slice of rows in memory.
class SheetStream {
  public:
    using Open = std::function<std::unique_ptr<SheetRows>()>;

    // facts caches what earlier passes over the same sheet found (it is filled in here).
    // slice_budget: bytes of cells a pass over rows out of order may hold (its buffers take at
    // most twice that).
    SheetStream(Open open, std::optional<SheetFacts>& facts, std::size_t slice_budget = 24u << 20)
        : open_(std::move(open)), facts_(facts), slice_budget_(slice_budget) {}

    void read(const Area& area, RowSink& sink);
    const SheetFacts& facts();

    // Widest recorded dimension trusted without a measuring pass first: every width a sheet
    // can have (A to XFD), since a wide sheet of values read twice costs twice its time.
    static constexpr std::uint32_t widest_trusted_dimension = kMaxColumns;
    // A dimension far wider than the cells proves wrong at the end of its pass, after rows
    // padded to its width: the guess is given up (and the sheet measured first) once the
    // delivered cells exceed this many plus padding_per_value per value read, so that a
    // dimension claiming columns the sheet lacks costs time in proportion to its values.
    static constexpr std::uint64_t padding_allowance = std::uint64_t{1} << 20;
    static constexpr std::uint64_t padding_per_value = 16;

  private:
    struct PassResult {
        bool delivered = true;  // every row went out correctly
        bool complete = true;   // the whole part was read
    };
    // One pass: measures the sheet and, with a sink, delivers rows (explicit ones, or the used
    // rows when rows is empty) of cols. Stops early after the rows when stop_after_rows.
    PassResult pass(SheetRows& scanner, std::optional<Span> rows, Span cols, RowSink* sink,
                    bool stop_after_rows, bool cols_guessed);
    void readInSlices(Span rows, Span cols, RowSink& sink);

    Open open_;
    std::optional<SheetFacts>& facts_;
    std::size_t slice_budget_;
};

}  // namespace tabulon::xlsx
