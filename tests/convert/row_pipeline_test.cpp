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

// Rows of many widths, mostly empty cells that pad them: a number at one column, an empty
// cell in a date format (no padding, though empty) at another, the rest padding.
struct PaddedRowMaker {
    std::string number;
    std::vector<xlsx::Cell> cells;
    xlsx::Row make(std::uint32_t n) {
        const std::size_t width = 1 + n % 37 * (n % 5 == 0 ? 200 : 3);
        number = std::to_string(n);
        cells.assign(width, xlsx::Cell{});
        cells[n % width] = {xlsx::CellKind::number, xlsx::NumberForm::plain, number};
        cells[n * 7 % width].number_form = xlsx::NumberForm::date;
        return {n, 1 + n % 3, cells};
    }
};

// A row's line: its number, first column and cells.
struct LineFormer : RowPipeline::Former {
    void form(const xlsx::Row& row, std::string& out) override {
        out += std::to_string(row.number) + "@" + std::to_string(row.first_col) + ":";
        for (const xlsx::Cell& cell : row.cells)
            out += std::to_string(static_cast<int>(cell.kind)) + "/" +
                   std::to_string(static_cast<int>(cell.number_form)) + "=" +
                   std::string(cell.text) + ";";
    }
};

// Keeps each row's line as formed, checking it against the row it came with.
struct Recorder : RowPipeline::Consumer {
    std::vector<std::string> seen;
    std::uint32_t failAt = 0;
    std::unique_ptr<RowPipeline::Former> former() const override {
        return std::make_unique<LineFormer>();
    }
    void restart() override { seen.push_back("restart"); }
    void row(const xlsx::Row& row, std::string_view formed) override {
        if (row.number == failAt)
            throw std::runtime_error("cannot write row " + std::to_string(row.number));
        std::string again;
        LineFormer().form(row, again);
        if (again != formed) throw std::logic_error("a row came with another row's line");
        seen.emplace_back(formed);
    }
};

template <typename Maker = RowMaker>
std::vector<std::string> expectedLines(std::uint32_t first, std::uint32_t last) {
    std::vector<std::string> lines;
    Maker maker;
    for (std::uint32_t n = first; n <= last; ++n)
        LineFormer().form(maker.make(n), lines.emplace_back());
    return lines;
}

// Threads of the pipeline: 1 starts none.
class RowPipelineOn : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RowPipelineOn, DeliversEveryRowInOrderAcrossBatchesWithStartOvers) {
    Recorder recorder;
    RowMaker maker;
    {
        RowPipeline pipeline(recorder, GetParam());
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

TEST_P(RowPipelineOn, DeliversRowsPaddedToManyWidthsCellForCell) {
    Recorder recorder;
    PaddedRowMaker maker;
    {
        RowPipeline pipeline(recorder, GetParam());
        for (std::uint32_t n = 1; n <= 2000; ++n) pipeline.push(maker.make(n));
        pipeline.finish();
    }
    EXPECT_EQ(recorder.seen, expectedLines<PaddedRowMaker>(1, 2000));
}

TEST_P(RowPipelineOn, TheConsumersFailureStopsTheReaderAndComesBackFromFinish) {
    Recorder recorder;
    recorder.failAt = 5000;
    RowMaker maker;
    RowPipeline pipeline(recorder, GetParam());
    std::uint32_t pushed = 0;
    std::string failure;
    try {
        for (std::uint32_t n = 1; n <= 1000000; ++n, ++pushed) pipeline.push(maker.make(n));
    } catch (const RowPipeline::Stopped&) {
        // With threads: the failure comes back from finish().
    } catch (const std::runtime_error& e) {
        failure = e.what();  // with none: at once, from push
    }
    EXPECT_LT(pushed, 1000000u);
    try {
        pipeline.finish();
    } catch (const std::runtime_error& e) {
        failure = e.what();
    }
    EXPECT_EQ(failure, "cannot write row 5000");
    EXPECT_EQ(recorder.seen, expectedLines(1, 4999));
}

TEST_P(RowPipelineOn, EndsWithoutHangingWithAndWithoutFinish) {
    Recorder recorder;
    { RowPipeline idle(recorder, GetParam()); }
    if (GetParam() > 1) {
        RowPipeline unfinished(recorder, GetParam());
        RowMaker maker;
        unfinished.push(maker.make(1));
    }
    RowPipeline empty(recorder, GetParam());
    empty.finish();
    empty.finish();
    // A row that was never handed over is dropped with an unfinished pipeline.
    EXPECT_TRUE(recorder.seen.empty());
}

INSTANTIATE_TEST_SUITE_P(Threads, RowPipelineOn, ::testing::Values(1, 2, 4));

}  // namespace
}  // namespace tabulon
