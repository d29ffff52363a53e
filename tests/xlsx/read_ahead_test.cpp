// The read-ahead thread passes every byte through in order, hands on a failure only after the
// bytes produced before it, and stops cleanly when dropped half way.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/memory_source.h"
#include "base/xlsx_error.h"
#include "package/read_ahead_source.h"

namespace tabulon::xlsx {
namespace {

std::string pattern(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7) % 26);
    return text;
}

// Gives its bytes in small pieces, then fails the way a CRC check does.
class FailingSource final : public ByteSource {
  public:
    explicit FailingSource(std::string bytes) : bytes_(std::move(bytes)), inner_(bytes_, 100) {}
    std::size_t read(char* out, std::size_t capacity) override {
        const std::size_t n = inner_.read(out, capacity);
        if (n == 0) throw XlsxError(ErrorKind::crc_mismatch, "CRC-32 mismatch");
        return n;
    }

  private:
    std::string bytes_;
    MemorySource inner_;
};

std::string drain(ByteSource& source, std::size_t piece) {
    std::string out;
    std::string buffer(piece, '\0');
    while (const std::size_t n = source.read(buffer.data(), buffer.size()))
        out.append(buffer.data(), n);
    return out;
}

TEST(ReadAhead, PassesEveryByteInOrder) {
    const std::string text = pattern(100'003);
    for (const auto& [chunk, chunks, piece] :
         {std::tuple<std::size_t, std::size_t, std::size_t>{1024, 2, 333},
          {7, 3, 4096},
          {4096, 4, 1}}) {
        ReadAheadSource source(std::make_unique<MemorySource>(text, 501), chunk, chunks);
        EXPECT_EQ(drain(source, piece), text) << chunk << " " << chunks << " " << piece;
    }
}

TEST(ReadAhead, FailureComesAfterTheBytesBeforeIt) {
    const std::string text = pattern(10'000);
    ReadAheadSource source(std::make_unique<FailingSource>(text), 1000, 2);
    std::string got;
    char buffer[256];
    try {
        for (;;) {
            const std::size_t n = source.read(buffer, sizeof buffer);
            ASSERT_NE(n, 0u) << "ended without the failure";
            got.append(buffer, n);
        }
    } catch (const XlsxError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::crc_mismatch);
    }
    EXPECT_EQ(got, text);
}

TEST(ReadAhead, DroppedHalfWayStopsItsThread) {
    const std::string text = pattern(1'000'000);
    auto source = std::make_unique<ReadAheadSource>(std::make_unique<MemorySource>(text), 1000, 2);
    char buffer[10];
    ASSERT_EQ(source->read(buffer, sizeof buffer), sizeof buffer);
    source.reset();  // joins; a hang here fails the test by its time-out
}

}  // namespace
}  // namespace tabulon::xlsx
