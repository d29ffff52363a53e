#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tabulon::xlsx {

// Streaming raw-deflate decompression (no zlib or gzip wrapper, as zip entries store it) that
// also computes the CRC-32 of everything it produced.
class RawInflater {
  public:
    struct Step {
        std::size_t consumed = 0;  // input bytes taken
        std::size_t produced = 0;  // output bytes written
        bool finished = false;     // the final deflate block has been decoded and flushed
    };

    virtual ~RawInflater() = default;
    // Decodes from in[0, in_size) into out[0, out_size). Throws XlsxError (corrupt_archive) on
    // a damaged stream.
    virtual Step inflate(const std::uint8_t* in, std::size_t in_size, std::uint8_t* out,
                         std::size_t out_size) = 0;
    virtual std::uint32_t crc32() const = 0;
};

// ISA-L where the build has it (2-3x faster), zlib otherwise.
std::unique_ptr<RawInflater> makeRawInflater();
std::unique_ptr<RawInflater> makeZlibInflater();

// CRC-32 (as zip uses it) of data, continuing from crc.
std::uint32_t crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

}  // namespace tabulon::xlsx
