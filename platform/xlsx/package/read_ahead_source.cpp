#include "package/read_ahead_source.h"

#include <algorithm>
#include <cstring>

namespace tabulon::xlsx {

ReadAheadSource::ReadAheadSource(std::unique_ptr<ByteSource> source, std::size_t chunk_size,
                                 std::size_t chunks)
    : source_(std::move(source)), ring_(std::max<std::size_t>(chunks, 2)) {
    for (Chunk& chunk : ring_) chunk.bytes.resize(chunk_size);
    thread_ = std::thread([this] { produce(); });
}

ReadAheadSource::~ReadAheadSource() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ReadAheadSource::produce() {
    for (;;) {
        std::size_t slot;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || produced_ - consumed_ < ring_.size(); });
            if (stopping_) return;
            slot = produced_ % ring_.size();
        }
        // The reader does not touch this chunk until produced_ counts it.
        Chunk& chunk = ring_[slot];
        std::size_t size = 0;
        bool ended = false;
        std::exception_ptr error;
        try {
            while (size < chunk.bytes.size()) {
                const std::size_t got =
                    source_->read(chunk.bytes.data() + size, chunk.bytes.size() - size);
                if (got == 0) {
                    ended = true;
                    break;
                }
                size += got;
            }
        } catch (...) {
            error = std::current_exception();
            ended = true;
        }
        {
            const std::lock_guard lock(mutex_);
            chunk.size = size;
            if (size > 0) ++produced_;
            ended_ = ended;
            error_ = error;
        }
        changed_.notify_all();
        if (ended) return;
    }
}

std::size_t ReadAheadSource::read(char* out, std::size_t capacity) {
    if (capacity == 0) return 0;
    std::size_t slot;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return produced_ > consumed_ || ended_; });
        if (produced_ == consumed_) {
            if (error_) std::rethrow_exception(error_);
            return 0;
        }
        slot = consumed_ % ring_.size();
    }
    // The producer does not touch this chunk until consumed_ moves past it.
    const Chunk& chunk = ring_[slot];
    const std::size_t n = std::min(capacity, chunk.size - offset_);
    std::memcpy(out, chunk.bytes.data() + offset_, n);
    offset_ += n;
    if (offset_ == chunk.size) {
        offset_ = 0;
        {
            const std::lock_guard lock(mutex_);
            ++consumed_;
        }
        changed_.notify_all();
    }
    return n;
}

}  // namespace tabulon::xlsx
