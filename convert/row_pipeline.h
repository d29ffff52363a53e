#pragma once
// Hands the rows of a sheet from the reader's thread to a writing thread in batches, so that
// the value forms, the CSV quoting, the encoding and the file writes run beside the worksheet
// scanner instead of after it. What each row becomes is formed ahead on several threads at
// once, batch by batch; the writing thread takes the rows and what they became in the order
// they were pushed. With no threads, each row is formed and taken as it is pushed.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bounded_channel.h"
#include "model/cell.h"

namespace tabulon {

class RowPipeline {
  public:
    // Forms rows on one forming thread: one former per thread, so that it may keep buffers.
    class Former {
      public:
        virtual ~Former() = default;
        // Appends what the row becomes to out.
        virtual void form(const xlsx::Row& row, std::string& out) = 0;
    };

    // Runs on the writing thread.
    class Consumer {
      public:
        virtual ~Consumer() = default;
        // A former for one forming thread; it must use nothing that restart() and row() change.
        virtual std::unique_ptr<Former> former() const = 0;
        // The reader started over: the rows consumed before are void.
        virtual void restart() = 0;
        // A row and what its former made of it.
        virtual void row(const xlsx::Row& row, std::string_view formed) = 0;
    };

    // Thrown by push and restart once the consumer has failed on another thread: the reading
    // stops there, and finish() gives the consumer's failure. With no threads, push and
    // restart throw the consumer's failure itself.
    struct Stopped {};

    // threads: 1 forms and consumes each row on the pushing thread, starting no thread; from 2
    // on, rows are formed on threads - 1 forming threads and consumed on a writing thread.
    explicit RowPipeline(Consumer& consumer, std::size_t threads = 2);
    // Stops the threads and waits for them; rows not yet handed over by finish() are dropped.
    // Never throws.
    ~RowPipeline();
    RowPipeline(const RowPipeline&) = delete;
    RowPipeline& operator=(const RowPipeline&) = delete;

    // Copies the row (its texts too) for the other threads.
    void push(const xlsx::Row& row);
    void restart();

    // Waits until every pushed row has been consumed; rethrows the consumer's first failure.
    void finish();

  private:
    // One cell, or a run of cells without value, text or number form: those that pad a row
    // to its area's width, held as one.
    struct HeldCell {
        std::size_t begin, size;  // in Batch::texts
        std::uint32_t padding;    // the run's length; 0 for a cell of its own
        xlsx::CellKind kind;
        xlsx::NumberForm numberForm;
    };
    struct HeldRow {
        std::uint32_t number, firstColumn, width;
        bool padded;           // holds a run of padding
        std::size_t cellsEnd;  // one past the row's last cell in Batch::cells
    };
    // The cells of one row as a thread rebuilds them from a batch, kept from row to row so that
    // padding already in place costs nothing: a padded row clears only what rows before it
    // wrote.
    struct RowCells {
        std::vector<xlsx::Cell> cells;
        std::vector<std::size_t> written;  // by padded rows
        std::size_t filled = 0;            // cells before it written by rows without padding
    };
    struct Batch {
        bool restartFirst = false;
        std::string texts;
        std::vector<HeldCell> cells;
        std::size_t cellCount = 0;  // the cells of its rows, padding counted in full
        std::vector<HeldRow> rows;
        // Set by the forming thread that takes it, under formedMutex_.
        bool formed = false;
        std::string formedBytes;
        std::vector<std::size_t> formedEnds;  // per row: one past what it became
        std::exception_ptr formFailure;
        bool empty() const { return !restartFirst && rows.empty(); }
        void clear();
        // Calls f with each row's index and the row, in order.
        template <typename F>
        void eachRow(RowCells& cells, F&& f) const;
    };

    void send();
    void formAll();
    void consumeAll();
    void consumeBatch(const Batch& batch, RowCells& cells);
    void fail(std::exception_ptr failure);
    // Ends the threads: with drain, once every batch sent has been consumed; else at once.
    void stop(bool drain) noexcept;

    Consumer& consumer_;
    std::unique_ptr<Former> inlineFormer_;  // with no threads
    std::string inlineFormed_;
    std::shared_ptr<Batch> filling_;  // the reader's thread's own
    std::size_t batchRows_;           // rows at which filling_ is sent
    // Every batch sent goes to the writing thread in push order and to the forming threads,
    // which form them in any order; the writing thread waits for each to be formed.
    BoundedChannel<std::shared_ptr<Batch>> toWrite_;
    BoundedChannel<std::shared_ptr<Batch>> toForm_;
    BoundedChannel<std::shared_ptr<Batch>> spare_;  // consumed batches, for the reader
    // The writing thread waits here for its next batch to be formed. (Not atomic<bool>::wait:
    // GCC 12's fallback for it, where the system has no futex as on Windows, can miss a
    // wake-up.)
    std::mutex formedMutex_;
    std::condition_variable formedChanged_;
    std::mutex failureMutex_;
    std::exception_ptr failure_;  // the consumer's first failure
    std::vector<std::thread> formers_;
    std::thread writer_;
};

}  // namespace tabulon
