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
    claimed = false;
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
      filling_(std::make_unique<Batch>()),
      batchRows_(kFirstBatchRows),
      batchesInFlight_(std::max<std::size_t>(threads, 1) - 1 + kBatchesAhead) {
    if (threads <= 1) {
        inlineFormer_ = consumer_.former();
        return;
    }
    for (std::size_t i = 1; i < threads; ++i) formers_.emplace_back([this] { formAll(); });
    writer_ = std::thread([this] { consumeAll(); });
}

RowPipeline::~RowPipeline() { stop(); }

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
    filling_->restartFirst = true;
}

void RowPipeline::send() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < batchesInFlight_ || failed_; });
    if (failed_) throw Stopped{};
    queue_.push_back(std::move(filling_));
    batchRows_ = std::min(batchRows_ * 2, kBatchRows);
    if (spare_.empty()) {
        filling_ = std::make_unique<Batch>();
    } else {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    }
    changed_.notify_all();
}

void RowPipeline::finish() {
    if (!inlineFormer_ && !filling_->empty()) {
        try {
            send();
        } catch (const Stopped&) {
            // The consumer's failure is rethrown below.
        }
    }
    stop();
    if (failure_) std::rethrow_exception(failure_);
}

void RowPipeline::stop() noexcept {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    if (writer_.joinable()) writer_.join();
    for (std::thread& former : formers_)
        if (former.joinable()) former.join();
}

void RowPipeline::formAll() {
    const std::unique_ptr<Former> former = consumer_.former();
    RowCells cells;
    for (;;) {
        Batch* batch = nullptr;
        {
            std::unique_lock lock(mutex_);
            const auto unclaimed = [this] {
                return std::find_if(queue_.begin(), queue_.end(),
                                    [](const auto& queued) { return !queued->claimed; });
            };
            changed_.wait(lock, [&] { return closing_ || unclaimed() != queue_.end(); });
            const auto found = unclaimed();
            if (found == queue_.end()) return;  // closing, nothing left to form
            batch = found->get();
            batch->claimed = true;
        }
        // The batch stays in the queue, untouched by the others, until it is marked formed.
        try {
            batch->eachRow(cells, [&](std::size_t, const xlsx::Row& row) {
                former->form(row, batch->formedBytes);
                batch->formedEnds.push_back(batch->formedBytes.size());
            });
        } catch (...) {
            batch->formFailure = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            batch->formed = true;
        }
        changed_.notify_all();
    }
}

void RowPipeline::consumeAll() {
    RowCells cells;
    for (;;) {
        std::unique_ptr<Batch> batch;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] {
                return (!queue_.empty() && queue_.front()->formed) || (closing_ && queue_.empty());
            });
            if (queue_.empty()) return;
            batch = std::move(queue_.front());
            queue_.pop_front();
            changed_.notify_all();
        }
        if (!failed_) {
            try {
                if (batch->formFailure) std::rethrow_exception(batch->formFailure);
                consumeBatch(*batch, cells);
            } catch (...) {
                std::lock_guard lock(mutex_);
                failed_ = true;
                failure_ = std::current_exception();
                changed_.notify_all();
            }
        }
        batch->clear();
        std::lock_guard lock(mutex_);
        if (spare_.size() < batchesInFlight_) spare_.push_back(std::move(batch));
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
