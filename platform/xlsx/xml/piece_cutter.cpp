/*
 * Splits a stream of XML into pieces that begin at a chosen start tag, without parsing it. next()
 * fills a buffer until the tag turns up beyond piece_size_, returns the bytes before it and keeps
 * the rest in carry_, which opens the following piece. Pieces must therefore be taken in order,
 * and carry_offset_ ties each to its place in the part.
 */
#include "xml/piece_cutter.h"

#include <algorithm>
#include <cstring>

namespace tabulon::xlsx {

namespace {

// Small reads keep the bytes after a cut, copied to the next piece, small.
constexpr std::size_t read_step = 64 * 1024;
// With a piece_size_ of 1 MiB, cutting is given up once 16 MiB hold no usable tag.
constexpr std::size_t longest_piece_factor = 16;

}  // namespace

PieceCutter::PieceCutter(std::unique_ptr<ByteSource> source, std::string_view tag,
                         std::size_t piece_size)
    : source_(std::move(source)), tag_(tag), piece_size_(std::max<std::size_t>(piece_size, 64)) {}

// The first tag from from on that starts an element's tag; npos when none is whole yet.
std::size_t PieceCutter::findCut(std::string_view bytes, std::size_t from) const {
    // The byte after the tag decides: for "<c", "<c r=" is a cut but "<cols>" is not. When that
    // byte is not there yet, the answer has to wait for the next read.
    for (std::size_t at = from; (at = bytes.find(tag_, at)) != std::string_view::npos; ++at) {
        if (at + tag_.size() >= bytes.size()) return std::string_view::npos;
        const char next = bytes[at + tag_.size()];
        if (next == ' ' || next == '>' || next == '/' || next == '\t' || next == '\r' ||
            next == '\n')
            return at;
    }
    return std::string_view::npos;
}

std::optional<PieceCutter::Piece> PieceCutter::next(ByteBuffer room) {
    if (done_ || failed_) return std::nullopt;
    Piece piece;
    piece.offset = carry_offset_;
    piece.buffer = std::move(room);
    ByteBuffer& buffer = piece.buffer;
    std::size_t& size = piece.size;
    // Room for a piece and the read that passes its end, so that it is rarely grown.
    const std::size_t room_needed =
        std::max(piece_size_ + 2 * read_step, carry_.size() + read_step);
    if (buffer.size() < room_needed) buffer = ByteBuffer(room_needed);
    std::memcpy(buffer.data(), carry_.data(), carry_.size());
    size = carry_.size();
    carry_.clear();
    // The carried bytes start with the tag of the last cut; searching from their beginning would
    // cut there again and give an empty piece.
    std::size_t searched = piece_size_;  // no cut before here
    try {
        for (;;) {
            if (size > searched) {
                const std::size_t cut = findCut(piece.bytes(), searched);
                if (cut != std::string_view::npos) {
                    // Copied out before size shrinks, because bytes() ends at size.
                    carry_.assign(piece.bytes().substr(cut));
                    size = cut;
                    carry_offset_ = piece.offset + cut;
                    return piece;
                }
                // The last tag_.size() bytes are searched again, as a tag may be split between two
                // reads or lack its deciding byte.
                searched = std::max(searched, size - tag_.size());
            }
            if (size >= longest_piece_factor * piece_size_) {
                failed_ = true;
                return std::nullopt;
            }
            if (buffer.size() - size < read_step)
                buffer.grow(std::max(2 * buffer.size(), size + read_step), size);
            std::size_t got = 0;
            // A source may return less than asked for, so short reads are gathered into a full
            // step; only 0 means the end.
            while (got < read_step) {
                const std::size_t n = source_->read(buffer.data() + size + got, read_step - got);
                if (n == 0) break;
                got += n;
            }
            size += got;
            if (got == 0) {
                done_ = true;
                piece.last = true;
                source_.reset();
                return piece;
            }
        }
    } catch (...) {
        // The exception ends here on purpose: the caller learns of the failure from an empty
        // result with done() still false.
        failed_ = true;
        source_.reset();
        return std::nullopt;
    }
}

}  // namespace tabulon::xlsx
