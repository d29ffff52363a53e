#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/byte_source.h"

namespace tabulon::xlsx {

// Runs a source on a thread of its own, a few chunks ahead of its reader, so that inflating a
// large part overlaps with scanning it. Memory stays at chunks x chunk_size. A failure of the
// source reaches the reader after the bytes produced before it, as the source would have thrown
// it. Destroying the source stops the thread; the source must not share state with anything
// used meanwhile (each archive entry has its own stream).
class ReadAheadSource final : public ByteSource {
  public:
    explicit ReadAheadSource(std::unique_ptr<ByteSource> source,
                             std::size_t chunk_size = 256 * 1024, std::size_t chunks = 4);
    ~ReadAheadSource() override;
    ReadAheadSource(const ReadAheadSource&) = delete;
    ReadAheadSource& operator=(const ReadAheadSource&) = delete;

    std::size_t read(char* out, std::size_t capacity) override;

  private:
    struct Chunk {
        std::vector<char> bytes;
        std::size_t size = 0;
    };
    void produce();

    std::unique_ptr<ByteSource> source_;
    std::vector<Chunk> ring_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t produced_ = 0;  // chunks filled so far (ring_[n % size] is the n-th)
    std::size_t consumed_ = 0;  // chunks read to their end
    std::size_t offset_ = 0;    // read position in the chunk being consumed
    bool ended_ = false;        // the source has ended or failed
    bool stopping_ = false;
    std::exception_ptr error_;
    std::thread thread_;  // last: started once everything above exists
};

}  // namespace tabulon::xlsx
