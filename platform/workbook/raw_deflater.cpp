#include "raw_deflater.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>

namespace tabulon::workbook {

namespace {

// Level 1: the sheet XML of text cells compresses to about a fifth at over 500 MB/s, where
// zlib's level 6 runs at under 40 MB/s for a file about a tenth smaller.
constexpr std::uint32_t kLevel = 1;
constexpr std::size_t kOutputStep = 256 * 1024;

// CRC-32 arithmetic in GF(2) modulo its (reflected) polynomial, for joining two CRCs: the CRC
// of A followed by B is the CRC of A multiplied by x^(8 * length of B), plus the CRC of B.
constexpr std::uint32_t kPolynomial = 0xEDB88320u;

std::uint32_t multiplyModulo(std::uint32_t a, std::uint32_t b) {
    std::uint32_t product = 0;
    for (std::uint32_t bit = 1u << 31; bit != 0; bit >>= 1) {
        if ((a & bit) != 0) product ^= b;
        b = (b & 1u) != 0 ? (b >> 1) ^ kPolynomial : b >> 1;
    }
    return product;
}

// x^(8 * bytes) modulo the polynomial, by squaring.
std::uint32_t powerOfX(std::uint64_t bytes) {
    std::uint32_t result = 1u << 31;  // x^0
    std::uint32_t square = 1u << 23;  // x^8: one byte
    for (; bytes != 0; bytes >>= 1) {
        if ((bytes & 1u) != 0) result = multiplyModulo(square, result);
        square = multiplyModulo(square, square);
    }
    return result;
}

}  // namespace

struct RawDeflater::State {
    isal_zstream stream{};
    std::vector<std::uint8_t> levelBuffer = std::vector<std::uint8_t>(ISAL_DEF_LVL1_DEFAULT);
};

RawDeflater::RawDeflater() : state_(std::make_unique<State>()) {
    isal_deflate_init(&state_->stream);
    state_->stream.level = kLevel;
    state_->stream.level_buf = state_->levelBuffer.data();
    state_->stream.level_buf_size = static_cast<std::uint32_t>(state_->levelBuffer.size());
    state_->stream.flush = NO_FLUSH;
}

RawDeflater::~RawDeflater() = default;

void RawDeflater::deflate(std::string_view input, Flush flush, std::vector<std::uint8_t>& out) {
    isal_zstream& stream = state_->stream;
    // ISA-L counts in 32 bits; a larger input goes in pieces.
    while (true) {
        const std::size_t piece = std::min<std::size_t>(input.size(), UINT32_MAX);
        const bool finalPiece = piece == input.size();
        const Flush pieceFlush = finalPiece ? flush : Flush::None;
        stream.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(input.data()));
        stream.avail_in = static_cast<std::uint32_t>(piece);
        stream.end_of_stream = pieceFlush == Flush::Final ? 1 : 0;
        stream.flush = pieceFlush == Flush::ByteAligned ? SYNC_FLUSH : NO_FLUSH;
        while (true) {
            const std::size_t before = out.size();
            out.resize(before + kOutputStep);
            stream.next_out = out.data() + before;
            stream.avail_out = static_cast<std::uint32_t>(kOutputStep);
            const int status = isal_deflate(&stream);
            out.resize(before + kOutputStep - stream.avail_out);
            if (status != COMP_OK) {
                throw std::runtime_error("deflate failed (ISA-L code " + std::to_string(status) +
                                         ")");
            }
            if (stream.avail_in > 0) continue;
            if (pieceFlush == Flush::None) break;
            // A flush is complete once a call leaves room in the output; the final block once
            // the stream says it has ended.
            if (pieceFlush == Flush::ByteAligned && stream.avail_out > 0) break;
            if (stream.internal_state.state == ZSTATE_END) break;
        }
        if (finalPiece) return;
        input.remove_prefix(piece);
    }
}

std::uint32_t crc32Update(std::uint32_t crc, std::string_view data) {
    return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

std::uint32_t crc32Combine(std::uint32_t crcA, std::uint32_t crcB, std::uint64_t lengthB) {
    return multiplyModulo(powerOfX(lengthB), crcA) ^ crcB;
}

}  // namespace tabulon::workbook
