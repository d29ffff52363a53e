#include "raw_deflater.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace tabulon::workbook {

namespace {

// Level 1: the sheet XML of text cells compresses to about a fifth at over 500 MB/s, where
// zlib's level 6 runs at under 40 MB/s for a file about a tenth smaller.
constexpr std::uint32_t kLevel = 1;
constexpr std::size_t kOutputStep = 256 * 1024;
constexpr std::size_t kSmallestOutputStep = 1024;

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
    // ISA-L sets up the hash table in it as a stream starts: it needs no clearing here.
    std::unique_ptr<std::uint8_t[]> levelBuffer =
        std::make_unique_for_overwrite<std::uint8_t[]>(ISAL_DEF_LVL1_DEFAULT);
};

namespace {

// The states of ended deflaters, kept for the next ones. A state holds over 300 KB (the
// level's hash table and tokens, the stream's window); a workbook deflates each of its small
// parts with a deflater of its own, so that a folder of small files would otherwise allocate
// and fault in that memory several times per file.
class SpareStates {
  public:
    std::unique_ptr<RawDeflater::State> take() {
        const std::lock_guard lock(mutex_);
        if (states_.empty()) return nullptr;
        std::unique_ptr<RawDeflater::State> state = std::move(states_.back());
        states_.pop_back();
        return state;
    }

    void give(std::unique_ptr<RawDeflater::State> state) {
        const std::lock_guard lock(mutex_);
        if (states_.size() < kMostSpareStates) states_.push_back(std::move(state));
    }

  private:
    // More than the deflaters of one run at once (up to four blocks per file in work).
    static constexpr std::size_t kMostSpareStates = 16;
    std::mutex mutex_;
    std::vector<std::unique_ptr<RawDeflater::State>> states_;
};

// Never destroyed: a deflater may still end on another thread while the process exits.
SpareStates& spareStates() {
    static SpareStates* const spares = new SpareStates;
    return *spares;
}

}  // namespace

RawDeflater::RawDeflater() : state_(spareStates().take()) {
    if (!state_) state_ = std::make_unique<State>();
    isal_deflate_init(&state_->stream);
    state_->stream.level = kLevel;
    state_->stream.level_buf = state_->levelBuffer.get();
    state_->stream.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    state_->stream.flush = NO_FLUSH;
}

RawDeflater::~RawDeflater() { spareStates().give(std::move(state_)); }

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
        // Room for the input's output in one step where it is small (a small part then
        // clears no more memory than it fills), in steps of kOutputStep where it is large.
        const std::size_t step = std::min(kOutputStep, piece + piece / 8 + kSmallestOutputStep);
        while (true) {
            const std::size_t before = out.size();
            out.resize(before + step);
            stream.next_out = out.data() + before;
            stream.avail_out = static_cast<std::uint32_t>(step);
            const int status = isal_deflate(&stream);
            out.resize(before + step - stream.avail_out);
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
