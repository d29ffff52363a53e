#include "sheet/parallel_sheet_scanner.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "base/memory_source.h"
#include "package/read_ahead_source.h"

namespace tabulon::xlsx {

struct ParallelSheetScanner::Piece : PieceCutter::Piece {
    explicit Piece(PieceCutter::Piece cut) : PieceCutter::Piece(std::move(cut)) {}

    // The first piece's scanner, which has read its head up to <sheetData>; the others get
    // theirs on the worker.
    std::unique_ptr<WorksheetScanner> head;

    // Set by the thread that scans it, done under done_mutex_.
    bool done = false;
    bool sound = false;  // scanned without failure, ending where a piece must end
    struct RowHead {
        std::uint32_t number;
        std::uint64_t offset;
        std::size_t cells_end;  // one past the row's last cell
        bool has_value;
        bool number_follows;
    };
    std::vector<RowHead> rows;
    std::vector<ScannedRow::Entry> cells;
    std::string arena;  // texts that are not shared strings
};

ParallelSheetScanner::ParallelSheetScanner(Open open, const SharedStrings& strings,
                                           const Styles& styles, std::size_t threads,
                                           std::size_t piece_size)
    : open_(std::move(open)),
      strings_(strings),
      styles_(styles),
      threads_(std::max<std::size_t>(threads, 1)),
      cutter_(open_(), "<row", piece_size),
      // With the piece being given and the one being cut: 2 x threads.
      in_flight_(std::max<std::size_t>(2 * threads_, 3) - 2),
      to_scan_(2 * threads_),
      spare_(2 * threads_ + 1) {
    std::shared_ptr<Piece> first = cutPiece();
    if (first) {
        try {
            first->head = std::make_unique<WorksheetScanner>(
                std::make_unique<MemorySource>(first->bytes()), strings_, styles_);
            start_ = first->head->continuation();
        } catch (...) {
            start_.reset();
        }
    }
    if (!start_) {
        readAlone();
        return;
    }
    dimension_ = first->head->recordedDimension();
    first->head->endPiece();
    in_flight_.push(first);
    to_scan_.push(first);
    if (first->last) {
        cut_whole_ = true;
        in_flight_.close();
    } else {
        cutting_ = std::thread([this] { cutAll(); });
    }
    for (std::size_t i = 0; i < threads_; ++i) workers_.emplace_back([this] { work(); });
}

ParallelSheetScanner::~ParallelSheetScanner() { stopThreads(); }

std::shared_ptr<ParallelSheetScanner::Piece> ParallelSheetScanner::cutPiece(ByteBuffer room) {
    auto cut = cutter_.next(std::move(room));
    if (!cut) return nullptr;
    return std::make_shared<Piece>(std::move(*cut));
}

void ParallelSheetScanner::cutAll() {
    for (;;) {
        // Inflating the next piece's bytes.
        std::shared_ptr<Piece> piece;
        try {
            piece = cutPiece(spare_.tryPop().value_or(ByteBuffer(0)));
        } catch (...) {
            // No memory for the piece: as a failed cut, the part is read again by one scanner.
        }
        if (piece) {
            cut_whole_ = piece->last;
            if (!in_flight_.push(piece)) return;  // stopped
            to_scan_.push(piece);
        }
        // A failed cut ends the pieces before the last one.
        if (!piece || piece->last) {
            in_flight_.close();
            return;
        }
    }
}

void ParallelSheetScanner::work() {
    while (std::optional<std::shared_ptr<Piece>> piece = to_scan_.pop()) {
        scan(**piece);
        spare_.push(std::move((*piece)->buffer));  // the bytes are no longer read
        {
            const std::lock_guard lock(done_mutex_);
            (*piece)->done = true;
        }
        done_changed_.notify_all();
    }
}

void ParallelSheetScanner::scan(Piece& piece) const {
    try {
        std::unique_ptr<WorksheetScanner> scanner = std::move(piece.head);
        if (!scanner) {
            scanner =
                std::make_unique<WorksheetScanner>(std::make_unique<MemorySource>(piece.bytes()),
                                                   strings_, styles_, *start_, piece.offset);
        }
        ScannedRow row;
        std::vector<std::size_t> in_arena;  // per cell: offset of its text in piece.arena, or npos
        const std::less<const char*> before;
        while (scanner->nextRow(row)) {
            const char* arena = row.arena.data();
            for (const auto& entry : row.cells) {
                const char* text = entry.cell.text.data();
                const bool own = !entry.cell.text.empty() && !before(text, arena) &&
                                 before(text, arena + row.arena.size());
                in_arena.push_back(own ? piece.arena.size() + static_cast<std::size_t>(text - arena)
                                       : std::string::npos);
                piece.cells.push_back(entry);
            }
            piece.arena += row.arena;
            piece.rows.push_back(
                {row.number, row.offset, piece.cells.size(), row.has_value, row.number_follows});
        }
        // A piece ends between two elements of the sheet data, the last one with the document.
        piece.sound = scanner->pieceEnded() != piece.last;
        const std::string_view arena = piece.arena;
        for (std::size_t i = 0; i < piece.cells.size(); ++i)
            if (in_arena[i] != std::string::npos)
                piece.cells[i].cell.text =
                    arena.substr(in_arena[i], piece.cells[i].cell.text.size());
    } catch (...) {
        piece.sound = false;
    }
    piece.head.reset();  // it reads the bytes, which are given to a later piece
    piece.size = 0;
}

void ParallelSheetScanner::readAlone() {
    stopThreads();
    front_.reset();
    cutter_.stop();
    alone_ = std::make_unique<WorksheetScanner>(std::make_unique<ReadAheadSource>(open_()),
                                                strings_, styles_);
    dimension_ = alone_->recordedDimension();
}

void ParallelSheetScanner::note(const ScannedRow& row) {
    given_any_ = true;
    last_given_offset_ = row.offset;
    last_given_number_ = row.number;
}

bool ParallelSheetScanner::nextRow(ScannedRow& row, Span wanted) {
    for (;;) {
        if (alone_) {
            while (alone_->nextRow(row, wanted)) {
                if (given_any_ && row.offset <= last_given_offset_) continue;
                note(row);
                return true;
            }
            return false;
        }
        if (!front_) {
            std::optional<std::shared_ptr<Piece>> next = in_flight_.pop();
            if (!next) {
                if (cut_whole_) return false;  // the last piece was given
                // Cutting failed before the last piece.
                readAlone();
                continue;
            }
            front_ = std::move(*next);
            std::unique_lock lock(done_mutex_);
            done_changed_.wait(lock, [this] { return front_->done; });
        }
        Piece& front = *front_;
        if (!front.sound) {
            readAlone();
            continue;
        }
        if (next_in_front_ < front.rows.size()) {
            const Piece::RowHead& head = front.rows[next_in_front_];
            const std::size_t begin =
                next_in_front_ == 0 ? 0 : front.rows[next_in_front_ - 1].cells_end;
            ++next_in_front_;
            row.cells.assign(front.cells.begin() + static_cast<std::ptrdiff_t>(begin),
                             front.cells.begin() + static_cast<std::ptrdiff_t>(head.cells_end));
            row.arena.clear();
            row.has_value = head.has_value;
            row.number_follows = head.number_follows;
            row.offset = head.offset;
            row.number = head.number;
            if (head.number_follows) {
                // Numbered from the rows before, which the piece's scanner did not see.
                if (last_given_number_ >= kMaxRows) {
                    readAlone();
                    continue;
                }
                row.number = last_given_number_ + 1;
            }
            note(row);
            return true;
        }
        const bool last = front.last;
        front_.reset();
        next_in_front_ = 0;
        if (last) return false;
    }
}

void ParallelSheetScanner::stopThreads() noexcept {
    in_flight_.cancel();
    to_scan_.cancel();
    if (cutting_.joinable()) cutting_.join();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
}

}  // namespace tabulon::xlsx
