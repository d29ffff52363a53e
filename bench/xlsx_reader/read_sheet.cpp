// Reads one sheet's used range through the streaming reader and visits every cell (kind and
// text; numbers are left as the stored text, as the reader gives them), then prints a tally.
// Benchmarked side by side with `unzip -p` of the same part (see run.sh).
//
//     xlsx_reader_bench WORKBOOK [SHEET-INDEX [THREADS, default 4]]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "workbook.h"

namespace {

using namespace tabulon;
using namespace tabulon::xlsx;

struct Tally final : RowSink {
    std::uint64_t rows = 0;
    std::uint64_t values = 0;
    std::uint64_t text_bytes = 0;
    std::uint64_t numbers = 0;
    void start(Span) override { rows = values = text_bytes = numbers = 0; }
    void row(const Row& row) override {
        ++rows;
        for (const Cell& cell : row.cells) {
            if (cell.isEmpty()) continue;
            ++values;
            text_bytes += cell.text.size();
            if (cell.kind == CellKind::number) ++numbers;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WORKBOOK [SHEET-INDEX]\n", argv[0]);
        return 2;
    }
    const std::size_t sheet = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 0;
    try {
        const auto begin = std::chrono::steady_clock::now();
        Workbook book(argv[1]);
        book.setThreads(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 4);
        if (sheet >= book.sheets().size()) {
            std::fprintf(stderr, "%s: no sheet %zu (the workbook has %zu)\n", argv[1], sheet,
                         book.sheets().size());
            return 1;
        }
        Tally tally;
        book.read(sheet, Area::usedRange(), tally);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        std::printf("%llu rows, %llu values (%llu numbers), %llu text bytes, %.3f s\n",
                    static_cast<unsigned long long>(tally.rows),
                    static_cast<unsigned long long>(tally.values),
                    static_cast<unsigned long long>(tally.numbers),
                    static_cast<unsigned long long>(tally.text_bytes), took.count());
    } catch (const XlsxError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
