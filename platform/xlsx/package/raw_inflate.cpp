/*
 * Wraps zlib, and ISA-L where the build has it, as interchangeable raw-deflate decoders. Each call
 * lends the caller's buffers to the library for one step and reports how far both moved, and the
 * caller goes on with the rest until the step says finished. The window and the running CRC stay
 * in the object between calls, so one object serves one stream, fed in order.
 */
#include "package/raw_inflate.h"

#include <zlib.h>

#include <climits>
#include <string>

#include "base/xlsx_error.h"

#ifdef TABULON_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

namespace tabulon::xlsx {
namespace {

// zlib counts in unsigned int; larger requests are served in pieces.
unsigned int clampUint(std::size_t n) { return n > UINT_MAX ? UINT_MAX : static_cast<unsigned>(n); }

class ZlibInflater final : public RawInflater {
  public:
    ZlibInflater() {
        // Negative window bits tell zlib to expect raw deflate, without a header or a checksum
        // trailer.
        if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK)
            throw XlsxError(ErrorKind::corrupt_archive, "cannot start zlib inflate");
    }
    ~ZlibInflater() override { inflateEnd(&stream_); }
    ZlibInflater(const ZlibInflater&) = delete;
    ZlibInflater& operator=(const ZlibInflater&) = delete;

    Step inflate(const std::uint8_t* in, std::size_t in_size, std::uint8_t* out,
                 std::size_t out_size) override {
        stream_.next_in = const_cast<Bytef*>(in);
        stream_.avail_in = clampUint(in_size);
        stream_.next_out = out;
        stream_.avail_out = clampUint(out_size);
        // Taken after the clamping, so that the differences below are the bytes moved by this
        // call.
        const unsigned in_before = stream_.avail_in;
        const unsigned out_before = stream_.avail_out;
        const int rc = ::inflate(&stream_, Z_NO_FLUSH);
        // Z_BUF_ERROR is no damage: zlib could not go on without more input or output room. It
        // comes back as a step that moved nothing, and the caller decides whether the data ended
        // too soon.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            throw XlsxError(
                ErrorKind::corrupt_archive,
                std::string("damaged deflate data: ") + (stream_.msg ? stream_.msg : "zlib error"));
        Step step{in_before - stream_.avail_in, out_before - stream_.avail_out, rc == Z_STREAM_END};
        // For raw deflate zlib keeps no CRC itself, so the bytes just written are added here.
        crc_ = crc32Update(crc_, out, step.produced);
        return step;
    }
    std::uint32_t crc32() const override { return crc_; }

  private:
    z_stream stream_{};
    std::uint32_t crc_ = 0;
};

#ifdef TABULON_HAVE_ISAL
class IsalInflater final : public RawInflater {
  public:
    IsalInflater() {
        // Has to come before the flag is set, because initialising resets it.
        isal_inflate_init(&state_);
        // Raw deflate, but with the gzip CRC-32 kept over the output: exactly the zip entry's CRC.
        state_.crc_flag = ISAL_GZIP_NO_HDR;
    }

    Step inflate(const std::uint8_t* in, std::size_t in_size, std::uint8_t* out,
                 std::size_t out_size) override {
        state_.next_in = const_cast<std::uint8_t*>(in);
        state_.avail_in = static_cast<std::uint32_t>(in_size > UINT32_MAX ? UINT32_MAX : in_size);
        state_.next_out = out;
        state_.avail_out =
            static_cast<std::uint32_t>(out_size > UINT32_MAX ? UINT32_MAX : out_size);
        const std::uint32_t in_before = state_.avail_in;
        const std::uint32_t out_before = state_.avail_out;
        const int rc = isal_inflate(&state_);
        // Codes above zero mean that input or output room ran out, which is normal between steps.
        if (rc < 0)
            throw XlsxError(ErrorKind::corrupt_archive,
                            "damaged deflate data (ISA-L code " + std::to_string(rc) + ")");
        return Step{in_before - state_.avail_in, out_before - state_.avail_out,
                    state_.block_state == ISAL_BLOCK_FINISH};
    }
    std::uint32_t crc32() const override { return state_.crc; }

  private:
    inflate_state state_{};
};
#endif

}  // namespace

std::unique_ptr<RawInflater> makeZlibInflater() { return std::make_unique<ZlibInflater>(); }

std::unique_ptr<RawInflater> makeRawInflater() {
#ifdef TABULON_HAVE_ISAL
    return std::make_unique<IsalInflater>();
#else
    return makeZlibInflater();
#endif
}

std::uint32_t crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    uLong value = crc;
    // On a 64-bit platform 5 GiB takes two rounds, of 4294967295 and 1073741825 bytes. An empty
    // range returns `crc` unchanged.
    while (size > 0) {
        const unsigned piece = clampUint(size);
        value = ::crc32(value, data, piece);
        data += piece;
        size -= piece;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace tabulon::xlsx
