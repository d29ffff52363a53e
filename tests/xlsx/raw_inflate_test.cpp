// Both inflaters (ISA-L where the build has it, and the zlib fallback) give the bytes and the
// CRC-32 of a raw deflate stream whatever the sizes of the pieces, and refuse damaged streams.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>

#include "base/xlsx_error.h"
#include "package/raw_inflate.h"

namespace tabulon::xlsx {
namespace {

// Packs the text in one call as raw deflate data, the form in which zip entries hold it.
std::string rawDeflate(const std::string& text) {
    z_stream stream{};
    // Negative window bits leave out the zlib header and trailer, so the stream carries no
    // checksum of its own.
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound needs the initialized stream, and its upper bound is what lets a single
    // Z_FINISH call reach the end.
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Cuts the buffer down to the bytes written; the spare zeros would otherwise follow the stream
    // as extra input.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Inflates in pieces of at most in_piece input and out_piece output bytes.
std::string inflateAll(RawInflater& inflater, const std::string& packed, std::size_t in_piece,
                       std::size_t out_piece) {
    std::string out;
    std::string buffer(out_piece, '\0');
    std::size_t at = 0;
    for (;;) {
        // Becomes 0 once the input is used up; the loop still goes on, as the inflater may hold
        // output that did not fit before.
        const std::size_t available = std::min(in_piece, packed.size() - at);
        const auto step =
            inflater.inflate(reinterpret_cast<const std::uint8_t*>(packed.data()) + at, available,
                             reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size());
        at += step.consumed;
        out.append(buffer.data(), step.produced);
        // Tested before the stall check, since the step that ends the stream may itself use and
        // produce nothing.
        if (step.finished) return out;
        // No progress with no input left means the stream was cut. While bytes are still being
        // produced this does not apply, even at the end of the input.
        if (step.consumed == 0 && step.produced == 0 && at == packed.size())
            throw XlsxError(ErrorKind::corrupt_archive, "stream ends too soon");
    }
}

using Factory = std::function<std::unique_ptr<RawInflater>()>;

// Each parameter is a label and a function that makes a new inflater.
class Inflaters : public ::testing::TestWithParam<std::pair<const char*, Factory>> {};

TEST_P(Inflaters, GiveBytesAndCrcWhateverThePieces) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "<c r=\"A" + std::to_string(i) + "\"><v>" + std::to_string(i * 31) + "</v></c>";
    const std::string packed = rawDeflate(text);
    // The expected CRC-32 covers the unpacked text and comes from zlib, not from the inflater
    // under test.
    const auto expected_crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    // Besides one large step, the pairs try input byte by byte with room for 7 bytes, and output
    // byte by byte from 333 bytes of input.
    for (const auto& [in_piece, out_piece] :
         {std::pair<std::size_t, std::size_t>{1 << 20, 1 << 20}, {1, 7}, {333, 1}}) {
        // An inflater keeps its place and its checksum between calls, so each pair of sizes starts
        // with a new one.
        const auto inflater = GetParam().second();
        EXPECT_EQ(inflateAll(*inflater, packed, in_piece, out_piece), text)
            << in_piece << "/" << out_piece;
        EXPECT_EQ(inflater->crc32(), expected_crc);
    }
}

TEST_P(Inflaters, RefuseDamagedOrCutStreams) {
    const std::string packed = rawDeflate(std::string(5000, 'x') + "tail");
    std::string damaged = packed;
    damaged[0] = static_cast<char>(0xFF);  // block type 3, which deflate does not define
    // The temporary inflater lives until the end of the full expression, so it outlasts the call
    // that uses it.
    EXPECT_THROW(inflateAll(*GetParam().second(), damaged, 1 << 20, 1 << 20), XlsxError);
    // Half a stream may be refused by the inflater or by the stall check in inflateAll; both count
    // here.
    EXPECT_THROW(
        inflateAll(*GetParam().second(), packed.substr(0, packed.size() / 2), 1 << 20, 1 << 20),
        XlsxError);
}

INSTANTIATE_TEST_SUITE_P(
    Both, Inflaters,
    ::testing::Values(std::pair<const char*, Factory>{"Default", makeRawInflater},
                      std::pair<const char*, Factory>{"Zlib", makeZlibInflater}),
    [](const auto& param_info) { return std::string(param_info.param.first); });

}  // namespace
}  // namespace tabulon::xlsx
