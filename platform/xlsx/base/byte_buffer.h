#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

namespace tabulon::xlsx {

// A buffer of bytes that are not set when it is made or grown: the reader's windows are
// filled by their sources before they are read, and zeroing hundreds of KiB for each part
// was a visible share of the time on small workbooks.
class ByteBuffer {
  public:
    explicit ByteBuffer(std::size_t size) : bytes_(new char[size]), size_(size) {}

    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    char& operator[](std::size_t i) { return bytes_[i]; }

    // Grows to size bytes, keeping the first kept ones.
    void grow(std::size_t size, std::size_t kept) {
        std::unique_ptr<char[]> grown(new char[size]);
        std::memcpy(grown.get(), bytes_.get(), kept);
        bytes_ = std::move(grown);
        size_ = size;
    }

  private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

}  // namespace tabulon::xlsx
