#include "row_pipeline.h"

#include <algorithm>
#include <utility>

namespace tabulon {

namespace {

// A batch is sent once it holds this many rows, cells or text bytes; a few batches in flight
// keep every thread busy in a few MiB. Cells count whether they hold a value or only pad a row
// to its area's width: a row of 16,384 empty cells costs as much to hold as one of values.
// The first batches of a sheet are smaller, doubling up to the full size, so that the other
// threads start early: a small sheet's rows would otherwise all wait in one batch until the
// reading ends, and the threads never overlap.
constexpr std::size_t kFirstBatchRows = 64;
constexpr std::size_t kBatchRows = 4096;
constexpr std::size_t kBatchCells = std::size_t{1} << 17;
constexpr std::size_t kBatchTextBytes = std::size_t{1} << 20;
// Batches waiting for the writing thread beyond one per forming thread.
constexpr std::size_t kBatchesAhead = 3;

}  // namespace

void RowPipeline::Batch::clear() {
    restartFirst = false;
    texts.clear();
    cells.clear();
    cellCount = 0;
    rows.clear();
    formed = false;
    formedBytes.clear();
    formedEnds.clear();
    formFailure = nullptr;
}

template <typename F>
void RowPipeline::Batch::eachRow(RowCells& rowCells, F&& f) const {
    std::vector<xlsx::Cell>& cellsOfRow = rowCells.cells;
    std::size_t next = 0;
    const std::string_view allTexts = texts;
    const auto cellOf = [&](const HeldCell& held) {
        return xlsx::Cell{held.kind, held.numberForm, allTexts.substr(held.begin, held.size)};
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const HeldRow& row = rows[i];
        if (!row.padded) {
            // Every cell is written: nothing of the rows before is left.
            cellsOfRow.resize(row.width);
            rowCells.written.clear();
            rowCells.filled = row.width;
            for (std::size_t column = 0; next < row.cellsEnd; ++next, ++column)
                cellsOfRow[column] = cellOf(cells[next]);
        } else {
            for (const std::size_t written : rowCells.written) cellsOfRow[written] = xlsx::Cell{};
            rowCells.written.clear();
            std::fill_n(cellsOfRow.begin(), std::min(rowCells.filled, cellsOfRow.size()),
                        xlsx::Cell{});
            rowCells.filled = 0;
            cellsOfRow.resize(row.width);
            std::size_t column = 0;
            for (; next < row.cellsEnd; ++next) {
                const HeldCell& held = cells[next];
                if (held.padding != 0) {
                    column += held.padding;
                    continue;
                }
                cellsOfRow[column] = cellOf(held);
                rowCells.written.push_back(column++);
            }
        }
        f(i, xlsx::Row{row.number, row.firstColumn, cellsOfRow});
    }
}

RowPipeline::RowPipeline(Consumer& consumer, std::size_t threads)
    : consumer_(consumer),
      filling_(std::make_shared<Batch>()),
      batchRows_(kFirstBatchRows),
      toWrite_(std::max<std::size_t>(threads, 1) - 1 + kBatchesAhead),
      // Every batch waiting to be formed waits to be written too: never full.
      toForm_(std::max<std::size_t>(threads, 1) - 1 + kBatchesAhead),
      // More than there are batches: never full.
      spare_(std::max<std::size_t>(threads, 1) + 1 + kBatchesAhead) {
    if (threads <= 1) {
        inlineFormer_ = consumer_.former();
        return;
    }
    for (std::size_t i = 1; i < threads; ++i) formers_.emplace_back([this] { formAll(); });
    writer_ = std::thread([this] { consumeAll(); });
}

RowPipeline::~RowPipeline() { stop(false); }

void RowPipeline::push(const xlsx::Row& row) {
    if (inlineFormer_) {
        inlineFormed_.clear();
        inlineFormer_->form(row, inlineFormed_);
        consumer_.row(row, inlineFormed_);
        return;
    }
    Batch& batch = *filling_;
    // Room for every cell, written in place and cut back to what the runs of padding left.
    std::vector<HeldCell>& held = batch.cells;
    const std::size_t rowStart = held.size();
    held.resize(rowStart + row.cells.size());
    HeldCell* const first = held.data() + rowStart;
    HeldCell* next = first;
    bool padded = false;
    for (const xlsx::Cell& cell : row.cells) {
        if (cell.isEmpty() && cell.number_form == xlsx::NumberForm::plain && cell.text.empty()) {
            padded = true;
            if (next != first && next[-1].padding != 0) {
                ++next[-1].padding;
                continue;
            }
            *next++ = {0, 0, 1, xlsx::CellKind::empty, xlsx::NumberForm::plain};
            continue;
        }
        *next++ = {batch.texts.size(), cell.text.size(), 0, cell.kind, cell.number_form};
        batch.texts += cell.text;
    }
    held.resize(static_cast<std::size_t>(next - held.data()));
    batch.cellCount += row.cells.size();
    batch.rows.push_back({row.number, row.first_col, static_cast<std::uint32_t>(row.cells.size()),
                          padded, batch.cells.size()});
    if (batch.rows.size() >= batchRows_ || batch.cellCount >= kBatchCells ||
        batch.texts.size() >= kBatchTextBytes)
        send();
}

void RowPipeline::restart() {
    if (inlineFormer_) {
        consumer_.restart();
        return;
    }
    if (!filling_->rows.empty()) send();
    // Rows batched earlier go out ahead of the restart. The flag also makes the batch count as
    // non-empty, so finish() sends it even without rows.
    filling_->restartFirst = true;
}

void RowPipeline::send() {
    if (!toWrite_.push(filling_)) throw Stopped{};  // the consumer has failed
    toForm_.push(filling_);
    batchRows_ = std::min(batchRows_ * 2, kBatchRows);
    filling_ = spare_.tryPop().value_or(nullptr);
    if (!filling_) filling_ = std::make_shared<Batch>();
}

void RowPipeline::finish() {
    if (!inlineFormer_ && !filling_->empty()) {
        try {
            send();
        } catch (const Stopped&) {
            // The consumer's failure is rethrown below.
        }
    }
    stop(true);
    if (failure_) std::rethrow_exception(failure_);
}

void RowPipeline::stop(bool drain) noexcept {
    // The forming threads mark every batch sent as formed, so that the writing thread never
    // waits for one in vain; once the writing has stopped, they mark them without forming.
    toForm_.close();
    if (drain) {
        toWrite_.close();
    } else {
        toWrite_.cancel();
    }
    if (writer_.joinable()) writer_.join();
    for (std::thread& former : formers_)
        if (former.joinable()) former.join();
}

void RowPipeline::fail(std::exception_ptr failure) {
    {
        const std::lock_guard lock(failureMutex_);
        if (!failure_) failure_ = std::move(failure);
    }
    // The reader's next send throws Stopped; this thread ends, the formers once they have
    // marked what they hold.
    toWrite_.cancel();
    toForm_.close();
}

void RowPipeline::formAll() {
    const std::unique_ptr<Former> former = consumer_.former();
    RowCells cells;
    while (std::optional<std::shared_ptr<Batch>> taken = toForm_.pop()) {
        Batch& batch = **taken;
        try {
            if (!toWrite_.cancelled()) {
                batch.eachRow(cells, [&](std::size_t, const xlsx::Row& row) {
                    former->form(row, batch.formedBytes);
                    batch.formedEnds.push_back(batch.formedBytes.size());
                });
            }
        } catch (...) {
            batch.formFailure = std::current_exception();
        }
        {
            const std::lock_guard lock(formedMutex_);
            batch.formed = true;
        }
        formedChanged_.notify_all();
    }
}

void RowPipeline::consumeAll() {
    RowCells cells;
    while (std::optional<std::shared_ptr<Batch>> taken = toWrite_.pop()) {
        const std::shared_ptr<Batch>& batch = *taken;
        // Every batch sent reaches a forming thread, which marks it (toForm_ is closed, never
        // cancelled). Once the writing has stopped, what is left is dropped.
        {
            std::unique_lock lock(formedMutex_);
            formedChanged_.wait(lock, [&] { return batch->formed; });
        }
        if (toWrite_.cancelled()) return;
        try {
            if (batch->formFailure) std::rethrow_exception(batch->formFailure);
            consumeBatch(*batch, cells);
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        batch->clear();
        spare_.push(batch);
    }
}

void RowPipeline::consumeBatch(const Batch& batch, RowCells& cells) {
    if (batch.restartFirst) consumer_.restart();
    const std::string_view formed = batch.formedBytes;
    std::size_t formedBegin = 0;
    batch.eachRow(cells, [&](std::size_t i, const xlsx::Row& row) {
        consumer_.row(row, formed.substr(formedBegin, batch.formedEnds[i] - formedBegin));
        formedBegin = batch.formedEnds[i];
    });
}

}  // namespace tabulon
