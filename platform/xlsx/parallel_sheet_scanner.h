#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "byte_source.h"
#include "piece_cutter.h"
#include "worksheet_scanner.h"

namespace tabulon::xlsx {

// The rows of a large worksheet part scanned on several threads, given in document order
// exactly as one WorksheetScanner gives them.
//
// The part's bytes are cut into pieces of about piece_size just before a "<row" and each
// piece is scanned on a thread of its own, starting inside <sheetData> as the first piece
// found it. A cut that does not fall between two elements of the sheet data (a "<row" inside
// a comment, CDATA or a nested element) leaves a piece that does not end there; that, a
// piece that fails in any way, and a failure of the part's bytes all end the parallel reading:
// the part is then read again by one scanner from its start, which skips the rows already
// given and goes on from there, so that every row, failure and message is the one scanner's.
//
// Memory: at most 2 x threads pieces in flight, each its bytes (piece_size, or up to
// 16 x piece_size while no cut is found) and their scanned rows.
class ParallelSheetScanner final : public SheetRows {
  public:
    using Open = std::function<std::unique_ptr<ByteSource>()>;

    ParallelSheetScanner(Open open, const SharedStrings& strings, const Styles& styles,
                         std::size_t threads, std::size_t piece_size = std::size_t{1} << 20);
    ~ParallelSheetScanner() override;
    ParallelSheetScanner(const ParallelSheetScanner&) = delete;
    ParallelSheetScanner& operator=(const ParallelSheetScanner&) = delete;

    const std::optional<CellRect>& recorded_dimension() const override { return dimension_; }
    bool next_row(ScannedRow& row, Span wanted = {}) override;

  private:
    struct Piece;

    std::shared_ptr<Piece> cut_piece();
    void schedule();
    void work();
    void scan(Piece& piece) const;
    void read_alone();
    void note(const ScannedRow& row);
    void stop_workers() noexcept;

    Open open_;
    const SharedStrings& strings_;
    const Styles& styles_;
    std::size_t threads_;
    std::optional<CellRect> dimension_;
    PieceCutter cutter_;  // on the reading thread

    std::shared_ptr<Piece> head_piece_;
    std::unique_ptr<WorksheetScanner> head_;  // the first piece, on the reading thread
    std::optional<WorksheetScanner::Continuation> start_;
    std::deque<std::shared_ptr<Piece>> in_flight_;  // in document order
    std::size_t next_in_front_ = 0;                 // the front piece's next row
    bool front_done_ = false;                       // the front piece is known to be scanned

    std::unique_ptr<WorksheetScanner> alone_;  // after the parallel reading ended
    bool given_any_ = false;
    std::uint64_t last_given_offset_ = 0;
    std::uint32_t last_given_number_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Piece>> to_scan_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace tabulon::xlsx
