#include "row_pipeline.h"

#include <algorithm>
#include <utility>

namespace tabulon {

namespace {

// A batch is sent once it holds this many rows or text bytes; a few batches in flight keep
// both threads busy in a few MiB. The first batches of a sheet are smaller, doubling up to
// the full size, so that the writing thread starts early: a small sheet's rows would
// otherwise all wait in one batch until the reading ends, and the two threads never overlap.
constexpr std::size_t kFirstBatchRows = 64;
constexpr std::size_t kBatchRows = 4096;
constexpr std::size_t kBatchTextBytes = std::size_t{1} << 20;
constexpr std::size_t kBatchesInFlight = 4;

}  // namespace

void RowPipeline::Batch::clear() {
    restartFirst = false;
    texts.clear();
    cells.clear();
    rows.clear();
}

RowPipeline::RowPipeline(Consumer& consumer)
    : consumer_(consumer), batchRows_(kFirstBatchRows), writer_([this] { consumeAll(); }) {}

RowPipeline::~RowPipeline() { stop(); }

void RowPipeline::push(const xlsx::Row& row) {
    for (const xlsx::Cell& cell : row.cells) {
        filling_.cells.push_back(
            {filling_.texts.size(), cell.text.size(), cell.kind, cell.number_form});
        filling_.texts += cell.text;
    }
    filling_.rows.push_back({row.number, row.first_col, filling_.cells.size()});
    if (filling_.rows.size() >= batchRows_ || filling_.texts.size() >= kBatchTextBytes) send();
}

void RowPipeline::restart() {
    if (!filling_.rows.empty()) send();
    filling_.restartFirst = true;
}

void RowPipeline::send() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < kBatchesInFlight || failed_; });
    if (failed_) throw Stopped{};
    queue_.push_back(std::move(filling_));
    batchRows_ = std::min(batchRows_ * 2, kBatchRows);
    if (spare_.empty()) {
        filling_ = Batch{};
    } else {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    }
    changed_.notify_all();
}

void RowPipeline::finish() {
    if (!filling_.empty()) {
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
}

void RowPipeline::consumeAll() {
    std::vector<xlsx::Cell> cells;
    for (;;) {
        Batch batch;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
            if (queue_.empty()) return;
            batch = std::move(queue_.front());
            queue_.pop_front();
            changed_.notify_all();
            if (failed_) continue;  // drained unread, so that the reader never waits
        }
        try {
            consumeBatch(batch, cells);
        } catch (...) {
            std::lock_guard lock(mutex_);
            failed_ = true;
            failure_ = std::current_exception();
            changed_.notify_all();
        }
        batch.clear();
        std::lock_guard lock(mutex_);
        if (spare_.size() < kBatchesInFlight) spare_.push_back(std::move(batch));
    }
}

void RowPipeline::consumeBatch(const Batch& batch, std::vector<xlsx::Cell>& cells) {
    if (batch.restartFirst) consumer_.restart();
    std::size_t next = 0;
    const std::string_view texts = batch.texts;
    for (const HeldRow& row : batch.rows) {
        cells.clear();
        for (; next < row.cellsEnd; ++next) {
            const HeldCell& held = batch.cells[next];
            cells.push_back({held.kind, held.numberForm, texts.substr(held.begin, held.size)});
        }
        consumer_.row({row.number, row.firstColumn, cells});
    }
}

}  // namespace tabulon
