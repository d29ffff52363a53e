#pragma once
// Streaming raw deflate (no zlib or gzip wrapper, as zip entries store it) on ISA-L at its
// fastest level, and the CRC-32 that zip records for an entry.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tabulon::workbook {

class RawDeflater {
  public:
    RawDeflater();
    ~RawDeflater();
    RawDeflater(const RawDeflater&) = delete;
    RawDeflater& operator=(const RawDeflater&) = delete;

    // How a call leaves the stream: open (more input follows and may be held back), ended on a
    // byte boundary by an empty stored block (every byte handed over is in the output, so that
    // the next part of the stream may come from another deflater), or ended by its final block.
    enum class Flush { None, ByteAligned, Final };

    // Compresses input and appends the compressed bytes to out. Throws std::runtime_error when
    // ISA-L refuses.
    void deflate(std::string_view input, Flush flush, std::vector<std::uint8_t>& out);

    // ISA-L's stream and working memory; an ended deflater's serves the next one.
    struct State;

  private:
    std::unique_ptr<State> state_;
};

// CRC-32 (as zip uses it) of data, continuing from crc.
std::uint32_t crc32Update(std::uint32_t crc, std::string_view data);

// The CRC-32 of A followed by B, from the CRC-32 of each and the length of B.
std::uint32_t crc32Combine(std::uint32_t crcA, std::uint32_t crcB, std::uint64_t lengthB);

}  // namespace tabulon::workbook
