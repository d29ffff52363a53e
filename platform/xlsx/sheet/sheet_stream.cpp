#include "sheet/sheet_stream.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace tabulon::xlsx {
namespace {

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
    void place(std::uint32_t col, const Cell& cell) {
        if (!cell.isEmpty() && contains(cols_, col)) cells_[col - cols_.first] = cell;
    }
    Row row(std::uint32_t number) const { return Row{number, cols_.first, cells_}; }
    void emitBlank(RowSink& sink, std::uint32_t from, std::uint32_t to) {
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

SheetStream::PassResult SheetStream::pass(SheetRows& scanner, std::optional<Span> rows, Span cols,
                                          RowSink* sink, bool stop_after_rows, bool cols_guessed) {
    PassResult result;
    SheetFacts found;
    std::uint32_t previous_number = 0;
    RowBuilder builder(cols);
    std::uint32_t nextRow = rows ? rows->first : 0;  // explicit rows: the next one to deliver
    std::uint32_t last_delivered = 0;                // used rows: the last one delivered
    bool delivering = sink != nullptr;
    std::uint64_t values = 0;     // non-empty cells read
    std::uint64_t delivered = 0;  // cells delivered, padding included
    // Whether delivering rows from..to (blank ones before a row read) keeps a guessed width
    // within its allowance.
    const auto affordable = [&](std::uint32_t from, std::uint32_t to) {
        if (!cols_guessed || from > to) return true;
        delivered += std::uint64_t{to - from + 1} * cols.size();
        return delivered <= padding_allowance + padding_per_value * values;
    };
    const auto giveUp = [&] {
        delivering = false;
        result.delivered = false;
    };

    ScannedRow row;
    while (scanner.nextRow(row)) {
        if (row.number <= previous_number) found.rows_ascending = false;
        previous_number = std::max(previous_number, row.number);
        bool outside = false;
        if (row.has_value) {
            auto& used = found.used;
            used.rows.first =
                used.rows.empty() ? row.number : std::min(used.rows.first, row.number);
            used.rows.last = std::max(used.rows.last, row.number);
            for (const auto& entry : row.cells) {
                if (entry.cell.isEmpty()) continue;
                ++values;
                used.cols.first =
                    used.cols.empty() ? entry.col : std::min(used.cols.first, entry.col);
                used.cols.last = std::max(used.cols.last, entry.col);
                outside = outside || !contains(cols, entry.col);
            }
        }
        if (!delivering) continue;
        // With unmeasured columns, a value outside them proves the guess wrong.
        if (!found.rows_ascending || (cols_guessed && outside)) {
            giveUp();
            continue;
        }
        if (rows) {
            if (row.number > rows->last) {
                if (stop_after_rows) {
                    result.complete = false;
                    break;
                }
                continue;
            }
            if (row.number < rows->first) continue;
            if (!affordable(nextRow, row.number)) {
                giveUp();
                continue;
            }
            builder.emitBlank(*sink, nextRow, row.number - 1);
            nextRow = row.number + 1;
        } else {
            if (!row.has_value) continue;
            if (!affordable(last_delivered != 0 ? last_delivered + 1 : row.number, row.number)) {
                giveUp();
                continue;
            }
            if (last_delivered != 0) builder.emitBlank(*sink, last_delivered + 1, row.number - 1);
            last_delivered = row.number;
        }
        builder.clear();
        for (const auto& entry : row.cells) builder.place(entry.col, entry.cell);
        sink->row(builder.row(row.number));
    }
    // A guessed width proved wrong delivers no trailing blank rows of it.
    if (delivering && cols_guessed && result.complete && found.used.cols != cols) giveUp();
    if (delivering && rows && nextRow <= rows->last) builder.emitBlank(*sink, nextRow, rows->last);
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
            const auto& dimension = scanner->recordedDimension();
            if (dimension && dimension->cols.size() <= widest_trusted_dimension) {
                cols = dimension->cols;
                guessed = true;
            }
        }
        if (cols) {
            sink.start(*cols);
            const PassResult result = pass(*scanner, area.rows, *cols, &sink, false, guessed);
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
        readInSlices(rows, cols, sink);
        return;
    }
    sink.start(cols);
    const auto scanner = open_();
    pass(*scanner, rows, cols, &sink, true, false);
}

namespace {

// The cells of a slice of rows, kept compactly: one record per cell, texts in one buffer.
struct Slice {
    struct Held {  // 16 bytes
        std::uint32_t row;
        std::uint32_t offset;  // of the text in bytes
        std::uint32_t size;
        std::uint16_t col;  // kMaxReferenceColumn fits
        CellKind kind;
        NumberForm number_form;
    };
    static_assert(kMaxReferenceColumn <= UINT16_MAX);
    std::vector<Held> cells;  // in document order until sorted
    std::string bytes;

    // Bytes of the cells held. The buffers' capacities stay below twice their largest size, and
    // a shrink leaves room for half a budget of new cells before the next one (so the sorting
    // that a shrink does costs O(n log n) per pass, not per cell).
    std::size_t footprint() const { return cells.size() * sizeof(Held) + bytes.size(); }
    void clear() {
        cells.clear();
        bytes.clear();
    }
    void add(std::uint32_t row, std::uint32_t col, const Cell& cell) {
        cells.push_back({row, static_cast<std::uint32_t>(bytes.size()),
                         static_cast<std::uint32_t>(cell.text.size()),
                         static_cast<std::uint16_t>(col), cell.kind, cell.number_form});
        bytes.append(cell.text);
    }
    // Orders the cells by row, keeping document order within a row (a later cell for the same
    // column then replaces an earlier one, as in a single pass).
    void sort() {
        std::stable_sort(cells.begin(), cells.end(),
                         [](const Held& a, const Held& b) { return a.row < b.row; });
    }
    // Keeps the lowest rows whose cells fill at most half of budget (and at least the lowest row),
    // releasing the rest; returns the first row no longer held.
    std::uint64_t shrink(std::size_t budget) {
        sort();
        std::size_t kept = 0;
        std::size_t used = 0;
        while (kept < cells.size()) {
            const std::uint32_t row = cells[kept].row;
            std::size_t end = kept;
            std::size_t row_bytes = 0;
            while (end < cells.size() && cells[end].row == row)
                row_bytes += sizeof(Held) + cells[end++].size;
            if (kept > 0 && used + row_bytes > budget / 2) break;
            used += row_bytes;
            kept = end;
        }
        const std::uint64_t cutoff =
            kept < cells.size() ? cells[kept].row : cells.back().row + std::uint64_t{1};
        cells.resize(kept);
        std::string compacted;
        compacted.reserve(used);
        for (Held& held : cells) {
            const auto offset = static_cast<std::uint32_t>(compacted.size());
            compacted.append(bytes, held.offset, held.size);
            held.offset = offset;
        }
        bytes = std::move(compacted);
        return cutoff;
    }
};

}  // namespace

void SheetStream::readInSlices(Span rows, Span cols, RowSink& sink) {
    sink.start(cols);
    RowBuilder builder(cols);
    Slice slice;
    std::uint64_t start = rows.first;
    while (start <= rows.last) {
        slice.clear();
        std::uint64_t cutoff =
            std::uint64_t{rows.last} + 1;  // rows from here on wait for a later slice
        const auto scanner = open_();
        ScannedRow row;
        while (scanner->nextRow(
            row, Span{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(cutoff - 1)})) {
            if (row.number < start || row.number >= cutoff) continue;
            for (const auto& entry : row.cells)
                if (!entry.cell.isEmpty() && contains(cols, entry.col))
                    slice.add(row.number, entry.col, entry.cell);
            if (slice.footprint() > slice_budget_)
                cutoff = std::min(cutoff, slice.shrink(slice_budget_));
        }
        slice.sort();
        const auto end = static_cast<std::uint32_t>(std::min<std::uint64_t>(cutoff - 1, rows.last));
        std::size_t next = 0;
        for (auto r = static_cast<std::uint32_t>(start); r <= end; ++r) {
            builder.clear();
            for (; next < slice.cells.size() && slice.cells[next].row == r; ++next) {
                const auto& held = slice.cells[next];
                builder.place(held.col,
                              Cell{held.kind, held.number_form,
                                   std::string_view(slice.bytes).substr(held.offset, held.size)});
            }
            sink.row(builder.row(r));
        }
        start = cutoff;
    }
}

}  // namespace tabulon::xlsx
