// Every workbook of the corpus of real files opens and streams every sheet, or fails with a
// typed error; none crashes or hangs.
#include <gtest/gtest.h>

#include <filesystem>

#include "workbook.h"

namespace tabulon::xlsx {
namespace {

std::vector<std::filesystem::path> corpus_files() {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder = std::filesystem::path(TABULON_CORPUS_DIR) / "xlsx";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() != ".md")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

struct CountingSink final : RowSink {
    std::size_t rows = 0;
    std::size_t values = 0;
    Span cols;
    void start(Span c) override {
        cols = c;
        rows = 0;
        values = 0;
    }
    void row(const Row& row) override {
        ++rows;
        EXPECT_EQ(row.cells.size(), cols.size());
        for (const auto& cell : row.cells) values += cell.is_empty() ? 0 : 1;
    }
};

TEST(Corpus, EveryWorkbookStreamsOrFailsWithATypedError) {
    const auto files = corpus_files();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << TABULON_CORPUS_DIR;
    std::size_t opened = 0;
    std::size_t failed = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        try {
            Workbook book(file);
            ++opened;
            for (std::size_t i = 0; i < book.sheets().size(); ++i) {
                const CellRect used = book.used_range(i);
                CountingSink sink;
                book.read(i, Area::used_range(), sink);
                EXPECT_EQ(sink.rows, used.rows.size());
                EXPECT_EQ(sink.cols, used.cols);
                if (!used.empty()) {
                    EXPECT_GT(sink.values, 0u);
                }
            }
        } catch (const XlsxError& e) {
            ++failed;
            EXPECT_FALSE(e.cause().empty());
            EXPECT_FALSE(e.file().empty());
            std::cout << "  " << file.filename().string() << ": " << e.what() << "\n";
        }
    }
    EXPECT_GT(opened, files.size() / 2);
    std::cout << "  corpus: " << files.size() << " files, " << failed << " typed failures\n";
}

}  // namespace
}  // namespace tabulon::xlsx
