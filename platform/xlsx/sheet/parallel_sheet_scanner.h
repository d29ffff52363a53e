#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/byte_source.h"
#include "bounded_channel.h"
#include "sheet/worksheet_scanner.h"
#include "xml/piece_cutter.h"

namespace tabulon::xlsx {

// The rows of a large worksheet part scanned on several threads, given in document order
// exactly as one WorksheetScanner gives them.
//
// A thread of its own inflates the part's bytes straight into pieces of about piece_size, cut
// just before a "<row", and the workers scan each piece, starting inside <sheetData> as the
// first piece found it (the first piece too is scanned by a worker, once its head has been read
// up to <sheetData>). The reading thread only hands on the rows the workers scanned. A cut that
// does not fall between two elements of the sheet data (a "<row" inside a comment, CDATA or a
// nested element) leaves a piece that does not end there; that, a piece that fails in any way,
// and a failure of the part's bytes all end the parallel reading: the part is then read again
// by one scanner from its start, which skips the rows already given and goes on from there, so
// that every row, failure and message is the one scanner's.
//
// Memory: at most 2 x threads pieces cut and not yet given, each its scanned rows, and as many
// buffers for their bytes (piece_size, or up to 16 x piece_size while no cut is found), which
// serve piece after piece.
class ParallelSheetScanner final : public SheetRows {
  public:
    using Open = std::function<std::unique_ptr<ByteSource>()>;

    ParallelSheetScanner(Open open, const SharedStrings& strings, const Styles& styles,
                         std::size_t threads, std::size_t piece_size = std::size_t{1} << 20);
    ~ParallelSheetScanner() override;
    ParallelSheetScanner(const ParallelSheetScanner&) = delete;
    ParallelSheetScanner& operator=(const ParallelSheetScanner&) = delete;

    const std::optional<CellRect>& recordedDimension() const override { return dimension_; }
    bool nextRow(ScannedRow& row, Span wanted = {}) override;

  private:
    struct Piece;

    std::shared_ptr<Piece> cutPiece(ByteBuffer room = ByteBuffer(0));
    void cutAll();
    void work();
    void scan(Piece& piece) const;
    void readAlone();
    void note(const ScannedRow& row);
    void stopThreads() noexcept;

    // Open gives the part's bytes as they inflate; the cutting thread reads them straight
    // into the pieces, and a scanner reading the part alone reads them a few chunks ahead.
    Open open_;
    const SharedStrings& strings_;
    const Styles& styles_;
    std::size_t threads_;
    std::optional<CellRect> dimension_;
    PieceCutter cutter_;  // on the cutting thread once the first piece is cut
    std::optional<WorksheetScanner::Continuation> start_;

    std::shared_ptr<Piece> front_;   // the piece whose rows are being given, on the reading thread
    std::size_t next_in_front_ = 0;  // its next row

    std::unique_ptr<WorksheetScanner> alone_;  // after the parallel reading ended
    bool given_any_ = false;
    std::uint64_t last_given_offset_ = 0;
    std::uint32_t last_given_number_ = 0;

    // Cut and not yet given, in document order, with the one being given beside them: closed
    // once no more pieces come.
    BoundedChannel<std::shared_ptr<Piece>> in_flight_;
    BoundedChannel<std::shared_ptr<Piece>> to_scan_;  // holds no more than in_flight_
    BoundedChannel<ByteBuffer> spare_;    // the buffers of scanned pieces, for the next ones
    std::atomic<bool> cut_whole_{false};  // the last piece of the part was cut
    // The reading thread waits here for its piece to be scanned. (Not atomic<bool>::wait:
    // GCC 12's fallback for it, where the system has no futex as on Windows, can miss a
    // wake-up.)
    std::mutex done_mutex_;
    std::condition_variable done_changed_;
    std::thread cutting_;
    std::vector<std::thread> workers_;
};

}  // namespace tabulon::xlsx
