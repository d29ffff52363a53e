#pragma once
// Hands the rows of a sheet from the reader's thread to a writing thread in batches, so that
// the value forms, the CSV quoting, the encoding and the file writes run beside the worksheet
// scanner instead of after it. Rows reach the consumer in the order they were pushed.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cell.h"

namespace tabulon {

class RowPipeline {
  public:
    // Runs on the writing thread.
    class Consumer {
      public:
        virtual ~Consumer() = default;
        // The reader started over: the rows consumed before are void.
        virtual void restart() = 0;
        virtual void row(const xlsx::Row& row) = 0;
    };

    // Thrown by push and restart once the consumer has failed: the reading stops there, and
    // finish() gives the consumer's failure.
    struct Stopped {};

    explicit RowPipeline(Consumer& consumer);
    // Stops the writing thread and waits for it; rows not yet handed over by finish() are
    // dropped. Never throws.
    ~RowPipeline();
    RowPipeline(const RowPipeline&) = delete;
    RowPipeline& operator=(const RowPipeline&) = delete;

    // Copies the row (its texts too) for the writing thread.
    void push(const xlsx::Row& row);
    void restart();

    // Waits until every pushed row has been consumed; rethrows the consumer's first failure.
    void finish();

  private:
    struct HeldCell {
        std::size_t begin, size;  // in Batch::texts
        xlsx::CellKind kind;
        xlsx::NumberForm numberForm;
    };
    struct HeldRow {
        std::uint32_t number, firstColumn;
        std::size_t cellsEnd;  // one past the row's last cell in Batch::cells
    };
    struct Batch {
        bool restartFirst = false;
        std::string texts;
        std::vector<HeldCell> cells;
        std::vector<HeldRow> rows;
        bool empty() const { return !restartFirst && rows.empty(); }
        void clear();
    };

    void send();
    void consumeAll();
    void consumeBatch(const Batch& batch, std::vector<xlsx::Cell>& cells);
    void stop() noexcept;

    Consumer& consumer_;
    Batch filling_;          // the reader's thread's own
    std::size_t batchRows_;  // rows at which filling_ is sent
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> queue_;
    std::vector<Batch> spare_;
    bool closing_ = false;
    bool failed_ = false;
    std::exception_ptr failure_;
    std::thread writer_;
};

}  // namespace tabulon
