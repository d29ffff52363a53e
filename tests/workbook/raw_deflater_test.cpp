/*
 * Checks raw deflate output and CRC-32 arithmetic with zlib as the reference. Generated input goes
 * through one deflater in one or several calls, or through a fresh deflater for each piece, with
 * all output appended to one vector that zlib must then inflate as a single stream. Only the last
 * call on a stream passes Flush::Final; earlier ones pass None within one deflater or ByteAligned
 * between deflaters. The CRC tests compare whole, continued and combined checksums with zlib's.
 */
#include "raw_deflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace tabulon::workbook {
namespace {

// Sheet-like text (repetitive) or random bytes (incompressible: stored blocks).
std::string sample(std::size_t size, bool text) {
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string data;
    data.reserve(size);
    while (data.size() < size) {
        if (text) {
            data += "<c r=\"B" + std::to_string(data.size() % 9973) + "\" t=\"inlineStr\"><is><t>" +
                    std::to_string(random() % 100000) + "中文</t></is></c>";
        } else {
            data += static_cast<char>(random() & 0xFF);
        }
    }
    // The last piece of text may overshoot the size. The cut can fall inside a UTF-8 character,
    // which does no harm because the data is compared as bytes.
    data.resize(size);
    return data;
}

std::string inflateRaw(const std::vector<std::uint8_t>& deflated, std::size_t expected) {
    z_stream stream{};
    // Negative window bits tell zlib to expect a bare deflate stream without zlib header or
    // checksum.
    EXPECT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
    // The spare byte lets output that is too long show up as a longer string, and gives the empty
    // case a buffer with some room.
    std::string out(expected + 1, '\0');
    stream.next_in = const_cast<Bytef*>(deflated.data());
    stream.avail_in = static_cast<uInt>(deflated.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // All input and all room are there at once, so a single call must reach the end; Z_STREAM_END
    // comes only after a block marked as final.
    const int status = inflate(&stream, Z_FINISH);
    EXPECT_EQ(status, Z_STREAM_END) << (stream.msg ? stream.msg : "");
    EXPECT_EQ(stream.avail_in, 0u) << "bytes after the end of the stream";
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

struct DeflateCase {
    const char* label;
    std::size_t size;
    bool text;
    std::size_t pieces;  // calls that hand over the input
};

class RawDeflate : public ::testing::TestWithParam<DeflateCase> {};

TEST_P(RawDeflate, ZlibInflatesItBackExactly) {
    const DeflateCase& c = GetParam();
    const std::string input = sample(c.size, c.text);
    RawDeflater deflater;
    std::vector<std::uint8_t> deflated;
    // Rounding up keeps the number of calls at c.pieces: 3'000'000 / 37 + 1 = 81'082, so 36 full
    // pieces cover 2'918'952 bytes and the 37th takes the remaining 81'048.
    const std::size_t step = c.size / c.pieces + 1;
    // The test for at == 0 gives empty input its one call, without which no final block would be
    // written.
    for (std::size_t at = 0; at < c.size || at == 0; at += step) {
        const bool last = at + step >= c.size;
        deflater.deflate(std::string_view(input).substr(std::min(at, c.size), step),
                         last ? RawDeflater::Flush::Final : RawDeflater::Flush::None, deflated);
        if (last) break;
    }
    EXPECT_EQ(inflateRaw(deflated, c.size), input);
    // The size bound is for long text only: random bytes don't shrink, and tiny inputs are
    // dominated by the overhead of the format.
    if (c.text && c.size > 100000) {
        EXPECT_LT(deflated.size(), c.size / 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RawDeflate,
                         ::testing::Values(DeflateCase{"empty", 0, true, 1},
                                           DeflateCase{"one_byte", 1, true, 1},
                                           DeflateCase{"text_whole", 3'000'000, true, 1},
                                           DeflateCase{"text_in_pieces", 3'000'000, true, 37},
                                           DeflateCase{"random_in_pieces", 1'500'000, false, 5}),
                         [](const auto& param) { return std::string(param.param.label); });

// The sheet's stream: pieces from separate deflaters, each but the last ended on a byte
// boundary, make one stream.
TEST(RawDeflateBlocks, PiecesFromSeparateDeflatersAreOneStream) {
    // The input has 2'800'000 bytes, so there are four pieces of 700'000. The last one holds
    // 400'000 bytes of text followed by all the random bytes, mixing both kinds within one
    // deflater.
    const std::string input = sample(2'500'000, true) + sample(300'000, false);
    std::vector<std::uint8_t> stream;
    for (std::size_t at = 0; at < input.size(); at += 700'000) {
        const bool last = at + 700'000 >= input.size();
        RawDeflater deflater;
        deflater.deflate(std::string_view(input).substr(at, 700'000),
                         last ? RawDeflater::Flush::Final : RawDeflater::Flush::ByteAligned,
                         stream);
    }
    EXPECT_EQ(inflateRaw(stream, input.size()), input);
}

std::uint32_t zlibCrc(std::string_view data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

TEST(Crc32, MatchesZlibAndJoinsAtEverySplit) {
    const std::string data = sample(200'000, true) + sample(50'000, false);
    EXPECT_EQ(crc32Update(0, ""), 0u);
    EXPECT_EQ(crc32Update(0, data), zlibCrc(data));
    // Splits at 0 and at the full size leave one side empty, and 199'999 lies one byte before the
    // text gives way to random bytes.
    for (std::size_t split : {std::size_t{0}, std::size_t{1}, std::size_t{4095},
                              std::size_t{199'999}, data.size() - 1, data.size()}) {
        std::string_view a = std::string_view(data).substr(0, split);
        std::string_view b = std::string_view(data).substr(split);
        // Joining needs only the two checksums and the length of the second part, not its bytes.
        EXPECT_EQ(crc32Combine(crc32Update(0, a), crc32Update(0, b), b.size()), zlibCrc(data))
            << "split at " << split;
        // A finished checksum also serves as the starting value for the data that follows.
        EXPECT_EQ(crc32Update(crc32Update(0, a), b), zlibCrc(data));
    }
}

TEST(Crc32, JoinsAcrossMoreThanFourGigabytes) {
    // With a 32-bit z_off_t the length below would not fit zlib's parameter, so the comparison is
    // left out there.
    if constexpr (sizeof(z_off_t) >= 8) {
        const std::uint64_t length = 5'000'000'123ull;  // zlib's own arithmetic is the reference
        for (std::uint32_t a : {0u, 0x12345678u, 0xFFFFFFFFu}) {
            EXPECT_EQ(crc32Combine(a, 0x9ABCDEF0u, length),
                      crc32_combine(a, 0x9ABCDEF0u, static_cast<z_off_t>(length)));
        }
    }
}

}  // namespace
}  // namespace tabulon::workbook
