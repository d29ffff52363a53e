#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/byte_source.h"

namespace tabulon::xlsx {

// Bytes already in memory as a stream, served in pieces of at most piece bytes (so that tests
// and fuzz targets can cut a document anywhere). The bytes must outlive the source.
class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::string_view bytes, std::size_t piece = SIZE_MAX)
        : bytes_(bytes), piece_(piece) {}

    std::size_t read(char* out, std::size_t capacity) override {
        const std::size_t n = std::min({capacity, piece_, bytes_.size() - pos_});
        std::memcpy(out, bytes_.data() + pos_, n);
        pos_ += n;
        return n;
    }

  private:
    std::string_view bytes_;
    std::size_t piece_;
    std::size_t pos_ = 0;
};

}  // namespace tabulon::xlsx
