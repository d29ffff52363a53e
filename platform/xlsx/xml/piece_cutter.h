#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/byte_buffer.h"
#include "base/byte_source.h"

namespace tabulon::xlsx {

// Cuts the bytes of a large part into pieces of about piece_size, each cut just before a start
// tag of one name ("<row", "<si"), so that each piece can be scanned on a thread of its own.
// Where such a tag does not begin an element (inside a comment, CDATA or another element) the
// piece around the cut does not end where a piece must: its scanner tells.
class PieceCutter {
  public:
    struct Piece {
        ByteBuffer buffer{0};      // the piece's bytes first, the rest unused
        std::size_t size = 0;      // of the bytes
        std::uint64_t offset = 0;  // of the first byte in the part
        bool last = false;         // ends where the part ends

        std::string_view bytes() const { return {buffer.data(), size}; }
    };

    // tag: "<" and the element's name.
    PieceCutter(std::unique_ptr<ByteSource> source, std::string_view tag, std::size_t piece_size);

    // The next piece, its bytes inflated straight into room (a buffer of an earlier piece, to
    // be used again; one is made or grown when it is too small); none once the last one was
    // given (done() then tells) and when cutting failed: the part's bytes failed (reading the
    // part again gives that failure where it belongs), or no tag began within 16 x piece_size.
    std::optional<Piece> next(ByteBuffer room = ByteBuffer(0));
    bool done() const { return done_; }
    // Closes the part's stream: no more pieces.
    void stop() {
        source_.reset();
        failed_ = true;
    }

  private:
    std::size_t findCut(std::string_view bytes, std::size_t from) const;

    std::unique_ptr<ByteSource> source_;
    std::string tag_;
    std::size_t piece_size_;
    std::string carry_;  // bytes after the last cut
    std::uint64_t carry_offset_ = 0;
    bool done_ = false;
    bool failed_ = false;
};

}  // namespace tabulon::xlsx
