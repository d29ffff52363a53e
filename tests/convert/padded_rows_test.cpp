// A small sheet whose rows are padded to a wide area (one stray cell in XFD1, or cells named far
// beyond the values) converts on several threads within a memory bound that the rows times the
// width of the area would break many times over.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "limited_run.h"
#include "run_failure.h"
#include "sheet_to_csv.h"
#include "xlsx_fixture.h"

namespace tabulon {
namespace {

using testdoubles::Folders;
using testdoubles::num;
using testdoubles::row;

std::string numbersInA(int rows, const std::string& strayCell) {
    std::string data;
    for (int r = 1; r <= rows; ++r) {
        const std::string n = std::to_string(r);
        data += row(r, num("A" + n, n) + (r == 1 && !strayCell.empty() ? num(strayCell, "1") : ""));
    }
    return data;
}

struct PaddedCase {
    const char* name;
    int valueRows;
    std::string strayCell;           // beside A1, none when empty
    std::vector<std::string> areas;  // empty: the used range
    std::size_t records;
};

void PrintTo(const PaddedCase& c, std::ostream* out) { *out << c.name; }

class PaddedRows : public ::testing::TestWithParam<PaddedCase> {};

TEST_P(PaddedRows, ConvertOnFourThreadsInBoundedMemory) {
    const PaddedCase& c = GetParam();
    Folders folders;
    const auto workbook = folders.source / "book.xlsx";
    testdoubles::writeWorkbook(workbook,
                               {{{"Data", numbersInA(c.valueRows, c.strayCell), ""}}, {}});
    const auto output = folders.save / "book.csv";
    const std::vector<std::string>* areas = c.areas.empty() ? nullptr : &c.areas;
    // Every row holds 16,384 cells: held whole, 4,000 of them take some 1.5 GB.
    const std::string outcome = xlsx::testing::runLimited({120, std::uint64_t{1} << 30}, [&] {
        try {
            xlsx::Workbook book(workbook);
            const std::string name = "book.xlsx";
            output::FinishedOutput file = writeSheetCsv(
                {book, 0, name, output, "utf-8", areas, DateSystem::Excel1900, nullptr, 4});
            commitSheetCsv(file, output);
        } catch (const RunFailure& e) {
            throw std::runtime_error(e.text());
        }
    });
    ASSERT_EQ(outcome, "");
    std::ifstream in(output, std::ios::binary);
    std::string line;
    std::size_t records = 0;
    while (std::getline(in, line)) {
        ++records;
        ASSERT_EQ(std::count(line.begin(), line.end(), ','), 16383) << "record " << records;
        const std::string value = records <= static_cast<std::size_t>(c.valueRows)
                                      ? std::to_string(records)
                                      : std::string();
        ASSERT_EQ(line.substr(0, line.find(',')), value) << "record " << records;
    }
    EXPECT_EQ(records, c.records);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PaddedRows,
    ::testing::Values(PaddedCase{"StrayCellInTheLastColumn", 4000, "XFD1", {}, 4000},
                      PaddedCase{"CellsFarBeyondTheValues", 200, "", {"A1:XFD4000"}, 4000}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tabulon
