#pragma once

#include <cstddef>

namespace tabulon::xlsx {

// A stream of bytes read front to back, such as one decompressed entry of the archive.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Fills out[0, n) with the next n <= capacity bytes and returns n; returns 0 only at the end.
    // A source that finds its data damaged throws XlsxError instead of ending early.
    virtual std::size_t read(char* out, std::size_t capacity) = 0;
};

}  // namespace tabulon::xlsx
