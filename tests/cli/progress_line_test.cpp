// The live progress line keeps within the terminal's width, cutting the path at its front.

#include <gtest/gtest.h>

#include <cctype>

#include "progress_line.h"

namespace tabulon::cli {
namespace {

struct Fit {
    const char* what;
    std::string path;
    std::int64_t rows;
    std::size_t maxColumns;
    std::string line;
};

// gtest finds this overload by its name and shows the case's label in messages instead of a dump
// of the struct's bytes.
void PrintTo(const Fit& fit, std::ostream* os) { *os << fit.what; }

class ProgressLineFit : public ::testing::TestWithParam<Fit> {};

TEST_P(ProgressLineFit, KeepsWithinTheColumnsAndKeepsTheFileName) {
    const Fit& fit = GetParam();
    // The index counts from zero, so 2 is shown as 3.
    const std::string line = progressLine(2, 10, fit.path, fit.rows, fit.maxColumns);
    EXPECT_EQ(line, fit.line);
    // The counter, dots and row count alone take 22 columns and are never cut, so narrower cases
    // check only the exact text.
    if (fit.maxColumns >= terminalColumns("[3/10] ... (4096 rows)")) {
        EXPECT_LE(terminalColumns(line), fit.maxColumns);
    }
}

// With 28 columns, the counter takes 7 and the row count 12, leaving 9 for the path: three dots
// and the six characters "bc.csv".
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressLineFit,
    ::testing::Values(
        Fit{"fits", "in/a.csv", 0, 80, "[3/10] in/a.csv"},
        Fit{"fits exactly with rows", "in/a.csv", 4096, 27, "[3/10] in/a.csv (4096 rows)"},
        Fit{"one column short", "in/abc.csv", 4096, 28, "[3/10] ...bc.csv (4096 rows)"},
        Fit{"long path", "data/2026/reports/north/sales.xlsx", 0, 24, "[3/10] ...rth/sales.xlsx"},
        // Chinese characters take two columns each: never half of one.
        Fit{"wide characters", "数据/销售报表.xlsx", 0, 20, "[3/10] ...报表.xlsx"},
        Fit{"no room for the path", "in/a.csv", 4096, 10, "[3/10] ... (4096 rows)"}),
    [](const ::testing::TestParamInfo<Fit>& param) {
        std::string name = param.param.what;
        // Spaces are not allowed in gtest names. The cast matters because isalnum is undefined for
        // negative char values.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace
}  // namespace tabulon::cli
