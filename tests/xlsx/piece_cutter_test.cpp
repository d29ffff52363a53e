// The pieces of a part hold its bytes in order, each cut just before a start tag, whether each
// is inflated into a buffer of its own or into one of an earlier piece, large or small.
#include "xml/piece_cutter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/memory_source.h"

namespace tabulon::xlsx::testing {
namespace {

// n rows of varying length, with a "<rows>" and a "<row" in a text that are no cut.
std::string part(int n) {
    std::string out = "<sheetData>";
    for (int r = 0; r < n; ++r)
        out += "<row r=\"" + std::to_string(r + 1) + "\"><c><v>" + std::string(r % 37, 'x') +
               (r % 5 == 0 ? "<rows>&lt;row" : "") + "</v></c></row>";
    return out + "</sheetData>";
}

struct Cutting {
    const char* name;
    std::size_t piece_size;
    std::size_t room;  // the size of the buffer handed back for the next piece; 0 for none
};

class CutPieces : public ::testing::TestWithParam<Cutting> {};

TEST_P(CutPieces, HoldThePartInOrderAndBeginAtATag) {
    const Cutting& c = GetParam();
    const std::string bytes = part(5000);
    PieceCutter cutter(std::make_unique<MemorySource>(bytes, 1000), "<row", c.piece_size);
    std::string joined;
    std::size_t pieces = 0;
    ByteBuffer room(c.room);
    while (auto piece = cutter.next(std::move(room))) {
        ++pieces;
        EXPECT_EQ(piece->offset, joined.size());
        if (piece->offset != 0) {
            EXPECT_EQ(piece->bytes().substr(0, 5), "<row ");
        }
        joined += piece->bytes();
        EXPECT_EQ(piece->last, joined.size() == bytes.size());
        room = c.room == 0 ? ByteBuffer(0) : std::move(piece->buffer);
    }
    EXPECT_TRUE(cutter.done());
    EXPECT_EQ(joined, bytes);
    EXPECT_GT(pieces, bytes.size() / (c.piece_size + 64 * 1024 + 100));
}

INSTANTIATE_TEST_SUITE_P(Cases, CutPieces,
                         ::testing::Values(Cutting{"own_buffers", 4096, 0},
                                           Cutting{"buffers_used_again", 4096, 1},
                                           Cutting{"large_buffer_used_again", 4096, 1 << 20},
                                           Cutting{"small_pieces", 64, 1}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tabulon::xlsx::testing
