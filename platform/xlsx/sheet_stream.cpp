/*
 * Streams an area of a sheet to a RowSink as rows without gaps, while measuring the sheet's used
 * range and whether its row numbers rise. When nothing is measured yet, read tries to deliver and
 * measure in one pass; if that delivery breaks off or its guessed columns prove wrong, the
 * measured facts steer a second attempt, which calls sink.start again. Rising rows go through
 * pass, others through read_in_slices, which scans the sheet repeatedly to limit memory. A pass
 * that isn't cut short stores its findings in facts_ for later calls.
 */
#include "sheet_stream.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tabulon::xlsx {
namespace {

// A 0 at either end is refused, and ends given backwards are swapped: 9 to 4 becomes 4 to 9.
Span ordered(Span s) {
    if (s.first == 0 || s.last == 0)
        throw std::invalid_argument("row and column numbers start at 1");
    if (s.first > s.last) std::swap(s.first, s.last);
    return s;
}

bool contains(Span s, std::uint32_t n) { return !s.empty() && n >= s.first && n <= s.last; }

// Places a row's cells into one slot per column of the area. A later non-empty cell for the same
// column replaces an earlier one; an empty one never hides a value.
class RowBuilder {
  public:
    explicit RowBuilder(Span cols) : cols_(cols), cells_(cols.size()) {}

    void clear() { std::fill(cells_.begin(), cells_.end(), Cell{}); }
    // The slot is the distance from the first column: with columns 3 to 5, column 4 lands in slot
    // 1. The contains test also keeps that index within cells_.
    void place(std::uint32_t col, const Cell& cell) {
        if (!cell.is_empty() && contains(cols_, col)) cells_[col - cols_.first] = cell;
    }
    Row row(std::uint32_t number) const { return Row{number, cols_.first, cells_}; }
    // Sends the rows from and to and those between them as empty cells; from greater than to means
    // there is no gap. It wipes the slots, so it must run before the next real row's cells are
    // placed. Testing r == to after the call ends the loop without stepping past to, where the
    // counter could wrap.
    void emit_blank(RowSink& sink, std::uint32_t from, std::uint32_t to) {
        if (from > to) return;
        clear();
        for (std::uint32_t r = from;; ++r) {
            sink.row(row(r));
            if (r == to) break;
        }
    }

  private:
    Span cols_;
    std::vector<Cell> cells_;
};

}  // namespace

const SheetFacts& SheetStream::facts() {
    if (!facts_) {
        const auto scanner = open_();
        pass(*scanner, std::nullopt, Span{}, nullptr, false, false);
    }
    return *facts_;
}

SheetStream::PassResult SheetStream::pass(WorksheetScanner& scanner, std::optional<Span> rows,
                                          Span cols, RowSink* sink, bool stop_after_rows,
                                          bool cols_guessed) {
    PassResult result;
    SheetFacts found;
    std::uint32_t previous_number = 0;
    RowBuilder builder(cols);
    std::uint32_t next_row = rows ? rows->first : 0;  // explicit rows: the next one to deliver
    std::uint32_t last_delivered = 0;                 // used rows: the last one delivered
    bool delivering = sink != nullptr;

    ScannedRow row;
    while (scanner.next_row(row)) {
        // A repeated number counts as out of order too, because the first row bearing it may
        // already be with the sink: 1, 3, 3 fails just as 1, 3, 2 does.
        if (row.number <= previous_number) found.rows_ascending = false;
        previous_number = std::max(previous_number, row.number);
        bool outside = false;
        if (row.has_value) {
            auto& used = found.used;
            used.rows.first =
                used.rows.empty() ? row.number : std::min(used.rows.first, row.number);
            used.rows.last = std::max(used.rows.last, row.number);
            for (const auto& entry : row.cells) {
                if (entry.cell.is_empty()) continue;
                used.cols.first =
                    used.cols.empty() ? entry.col : std::min(used.cols.first, entry.col);
                used.cols.last = std::max(used.cols.last, entry.col);
                outside = outside || !contains(cols, entry.col);
            }
        }
        if (!delivering) continue;
        // With unmeasured columns, a value outside them proves the guess wrong.
        if (!found.rows_ascending || (cols_guessed && outside)) {
            // Reading goes on without the sink, so the facts still cover the whole sheet when the
            // caller makes its second attempt.
            delivering = false;
            result.delivered = false;
            continue;
        }
        if (rows) {
            if (row.number > rows->last) {
                if (stop_after_rows) {
                    // The findings now cover only part of the sheet, so they must not replace
                    // facts_ below.
                    result.complete = false;
                    break;
                }
                // Rows past the area are still read, because the used range has to include them.
                continue;
            }
            if (row.number < rows->first) continue;
            // Fills the gap before this row: if row 4 is due and row 7 arrives, rows 4 to 6 go out
            // empty first.
            builder.emit_blank(*sink, next_row, row.number - 1);
            next_row = row.number + 1;
        } else {
            if (!row.has_value) continue;
            // Nothing is sent before the first row with a value, since the used range begins
            // there.
            if (last_delivered != 0) builder.emit_blank(*sink, last_delivered + 1, row.number - 1);
            last_delivered = row.number;
        }
        builder.clear();
        for (const auto& entry : row.cells) builder.place(entry.col, entry.cell);
        sink->row(builder.row(row.number));
    }
    // An explicit span is delivered to its end even if the sheet stops earlier.
    if (delivering && rows && next_row <= rows->last)
        builder.emit_blank(*sink, next_row, rows->last);
    if (result.complete) facts_ = found;
    return result;
}

void SheetStream::read(const Area& requested, RowSink& sink) {
    Area area = requested;
    if (area.rows) area.rows = ordered(*area.rows);
    if (area.cols) area.cols = ordered(*area.cols);

    if (!facts_) {
        auto scanner = open_();
        std::optional<Span> cols = area.cols;
        bool guessed = false;
        if (!cols) {
            const auto& dimension = scanner->recorded_dimension();
            // A recorded range gives columns to start with, so one pass may do; without a usable
            // one, a measuring pass comes first.
            if (dimension && dimension->cols.size() <= widest_trusted_dimension) {
                cols = dimension->cols;
                guessed = true;
            }
        }
        if (cols) {
            sink.start(*cols);
            const PassResult result = pass(*scanner, area.rows, *cols, &sink, false, guessed);
            // The guess must match exactly: if columns 1 to 6 were recorded but values fill only 1
            // to 4, the area starts over with four columns.
            if (result.delivered && (!guessed || facts_->used.cols == *cols)) return;
        } else {
            pass(*scanner, std::nullopt, Span{}, nullptr, false, false);
        }
    }

    const SheetFacts& known = *facts_;
    if ((!area.rows || !area.cols) && known.used.empty()) {
        sink.start(Span{});
        return;
    }
    const Span rows = area.rows.value_or(known.used.rows);
    const Span cols = area.cols.value_or(known.used.cols);
    if (!known.rows_ascending) {
        read_in_slices(rows, cols, sink);
        return;
    }
    sink.start(cols);
    const auto scanner = open_();
    // Rising rows let this pass stop at the first row beyond the area.
    pass(*scanner, rows, cols, &sink, true, false);
}

void SheetStream::read_in_slices(Span rows, Span cols, RowSink& sink) {
    struct HeldCell {
        std::uint32_t col;
        CellKind kind;
        bool date_format;
        std::string text;
    };
    struct HeldRow {
        std::vector<HeldCell> cells;
        std::size_t bytes = 0;
    };
    sink.start(cols);
    RowBuilder builder(cols);
    // These bounds are 64 bits wide so that rows.last + 1 can't wrap.
    std::uint64_t start = rows.first;
    while (start <= rows.last) {
        std::map<std::uint32_t, HeldRow> held;
        std::size_t bytes = 0;
        std::uint64_t cutoff =
            std::uint64_t{rows.last} + 1;  // rows from here on wait for a later slice
        const auto scanner = open_();
        ScannedRow row;
        while (scanner->next_row(row)) {
            if (row.number < start || row.number >= cutoff) continue;
            HeldRow& target = held[row.number];
            std::size_t added = target.bytes == 0 ? sizeof(HeldRow) + 64 : 0;
            for (const auto& entry : row.cells) {
                if (entry.cell.is_empty() || !contains(cols, entry.col)) continue;
                // The text is copied because the scanner refills row on its next step.
                target.cells.push_back({entry.col, entry.cell.kind, entry.cell.date_format,
                                        std::string(entry.cell.text)});
                added += sizeof(HeldCell) + entry.cell.text.size();
            }
            target.bytes += added;
            bytes += added;
            // Over budget, the highest held row is dropped and the cutoff falls to it. If rows 1
            // to 5 are held and 5 is dropped, this slice ends at 4 and the next scan starts at 5.
            // One row stays whatever its size, so each slice moves forward.
            while (bytes > slice_budget_ && held.size() > 1) {
                const auto last = std::prev(held.end());
                bytes -= last->second.bytes;
                cutoff = last->first;
                held.erase(last);
            }
        }
        const auto end = static_cast<std::uint32_t>(std::min<std::uint64_t>(cutoff - 1, rows.last));
        for (auto r = static_cast<std::uint32_t>(start); r <= end; ++r) {
            builder.clear();
            // Cells from several rows with the same number were collected in file order, so place
            // lets the later value win.
            if (const auto it = held.find(r); it != held.end())
                for (const auto& c : it->second.cells)
                    builder.place(c.col, Cell{c.kind, c.date_format, c.text});
            sink.row(builder.row(r));
        }
        start = cutoff;
    }
}

}  // namespace tabulon::xlsx
