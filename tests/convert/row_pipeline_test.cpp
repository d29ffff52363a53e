// Rows handed to the writing thread: order, texts and start-overs kept across many batches, and
// the consumer's failure stopping the reader and coming back from finish().

#include "row_pipeline.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tabulon {
namespace {

// Rows of two cells: a number cell "<n>" and a text cell of n % 50 letters.
struct RowMaker {
    std::string number, text;
    std::vector<xlsx::Cell> cells;
    xlsx::Row make(std::uint32_t n) {
        number = std::to_string(n);
        text.assign(n % 50, static_cast<char>('a' + n % 26));
        cells = {{xlsx::CellKind::number, static_cast<xlsx::NumberForm>(n % 3), number},
                 {xlsx::CellKind::text, xlsx::NumberForm::plain, text}};
        return {n, 2, cells};
    }
};

struct Recorder : RowPipeline::Consumer {
    std::vector<std::string> seen;
    std::uint32_t failAt = 0;
    void restart() override { seen.push_back("restart"); }
    void row(const xlsx::Row& row) override {
        if (row.number == failAt)
            throw std::runtime_error("cannot write row " + std::to_string(row.number));
        std::string line = std::to_string(row.number) + "@" + std::to_string(row.first_col) + ":";
        for (const xlsx::Cell& cell : row.cells)
            line += std::to_string(static_cast<int>(cell.kind)) + "/" +
                    std::to_string(static_cast<int>(cell.number_form)) + "=" +
                    std::string(cell.text) + ";";
        seen.push_back(line);
    }
};

std::vector<std::string> expectedLines(std::uint32_t first, std::uint32_t last) {
    Recorder direct;
    RowMaker maker;
    for (std::uint32_t n = first; n <= last; ++n) direct.row(maker.make(n));
    return direct.seen;
}

TEST(RowPipeline, DeliversEveryRowInOrderAcrossBatchesWithStartOvers) {
    Recorder recorder;
    RowMaker maker;
    {
        RowPipeline pipeline(recorder);
        for (std::uint32_t n = 1; n <= 10000; ++n) pipeline.push(maker.make(n));
        pipeline.restart();
        for (std::uint32_t n = 1; n <= 20000; ++n) pipeline.push(maker.make(n));
        pipeline.finish();
    }
    std::vector<std::string> expected = expectedLines(1, 10000);
    expected.push_back("restart");
    const std::vector<std::string> again = expectedLines(1, 20000);
    expected.insert(expected.end(), again.begin(), again.end());
    EXPECT_EQ(recorder.seen, expected);
}

TEST(RowPipeline, TheConsumersFailureStopsTheReaderAndComesBackFromFinish) {
    Recorder recorder;
    recorder.failAt = 5000;
    RowMaker maker;
    RowPipeline pipeline(recorder);
    std::uint32_t pushed = 0;
    EXPECT_THROW(
        {
            for (std::uint32_t n = 1; n <= 1000000; ++n, ++pushed) pipeline.push(maker.make(n));
        },
        RowPipeline::Stopped);
    EXPECT_LT(pushed, 1000000u);
    try {
        pipeline.finish();
        FAIL() << "finish() did not rethrow";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot write row 5000");
    }
    EXPECT_EQ(recorder.seen, expectedLines(1, 4999));
}

TEST(RowPipeline, EndsWithoutHangingWithAndWithoutFinish) {
    Recorder recorder;
    { RowPipeline idle(recorder); }
    {
        RowPipeline unfinished(recorder);
        RowMaker maker;
        unfinished.push(maker.make(1));
    }
    RowPipeline empty(recorder);
    empty.finish();
    empty.finish();
    // A row that was never handed over is dropped with an unfinished pipeline.
    EXPECT_TRUE(recorder.seen.empty());
}

}  // namespace
}  // namespace tabulon
