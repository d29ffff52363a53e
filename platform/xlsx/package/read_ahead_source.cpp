/*
 * Passes a fixed set of chunks in a circle between a producer thread and the caller of read(). The
 * thread takes an empty chunk, fills it from the source and sends it on; read() copies from it and
 * gives it back once used up. The source itself is touched by the thread alone after construction.
 */
#include "package/read_ahead_source.h"

#include <algorithm>
#include <cstring>

namespace tabulon::xlsx {

ReadAheadSource::ReadAheadSource(std::unique_ptr<ByteSource> source, std::size_t chunk_size,
                                 std::size_t chunks)
    : source_(std::move(source)),
      empty_(std::max<std::size_t>(chunks, 2)),
      filled_(std::max<std::size_t>(chunks, 2)) {
    // Two at least, so that one can be filled while the other is being read.
    for (std::size_t i = 0; i < std::max<std::size_t>(chunks, 2); ++i)
        empty_.push(Chunk{std::vector<char>(chunk_size), 0, nullptr});
    thread_ = std::thread([this] { produce(); });
}

ReadAheadSource::~ReadAheadSource() {
    // The thread may be at either channel, so both are cancelled before the join.
    empty_.cancel();
    filled_.cancel();
    thread_.join();
}

void ReadAheadSource::produce() {
    while (std::optional<Chunk> chunk = empty_.pop()) {
        chunk->size = 0;
        bool ended = false;
        try {
            while (chunk->size < chunk->bytes.size()) {
                const std::size_t got = source_->read(chunk->bytes.data() + chunk->size,
                                                      chunk->bytes.size() - chunk->size);
                if (got == 0) {
                    ended = true;
                    break;
                }
                chunk->size += got;
            }
        } catch (...) {
            chunk->error = std::current_exception();
            ended = true;
        }
        // A source that ends exactly at a chunk's edge leaves an empty last chunk, which is
        // dropped unless it carries an error.
        if ((chunk->size > 0 || chunk->error) && !filled_.push(std::move(*chunk))) return;
        if (ended) {
            filled_.close();
            return;
        }
    }
}

std::size_t ReadAheadSource::read(char* out, std::size_t capacity) {
    if (capacity == 0) return 0;
    while (!current_ || offset_ == current_->size) {
        if (current_) {
            // Reached once the chunk's bytes are used up. The chunk stays current, so a further
            // read throws again.
            if (current_->error) std::rethrow_exception(current_->error);
            empty_.push(std::move(*current_));
            current_.reset();
        }
        current_ = filled_.pop();
        offset_ = 0;
        if (!current_) return 0;  // the source has ended
    }
    const std::size_t n = std::min(capacity, current_->size - offset_);
    std::memcpy(out, current_->bytes.data() + offset_, n);
    offset_ += n;
    return n;
}

}  // namespace tabulon::xlsx
