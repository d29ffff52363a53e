#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_source.h"

namespace tabulon::xlsx {

// UTF-16 text (either byte order, byte-order mark already taken off) served as UTF-8. Some
// editions of Excel (those of mobile devices among them) write every part of a workbook in
// UTF-16, which every XML processor must read.
class Utf16Source final : public ByteSource {
  public:
    // head: bytes already read from the part after its byte-order mark; rest: the remainder.
    Utf16Source(std::string head, ByteSource& rest, bool big_endian);

    // Throws XlsxError(malformed_xml) on an odd byte count or an unpaired surrogate.
    std::size_t read(char* out, std::size_t capacity) override;

  private:
    bool fill();  // false at the end of the part
    bool nextUnit(std::uint16_t& unit);

    ByteSource& rest_;
    bool big_endian_;
    std::vector<char> input_;
    std::size_t in_pos_ = 0;
    std::size_t in_end_ = 0;
    bool rest_ended_ = false;
    std::uint64_t units_read_ = 0;
    std::string pending_;  // UTF-8 bytes of a character that did not fit the last read
};

}  // namespace tabulon::xlsx
