// Every workbook of the corpus of real files opens and streams every sheet, or fails with a
// typed error; none crashes or hangs. The scanner reads the corpus's worksheet and
// shared-strings parts exactly as expat does.
#include <gtest/gtest.h>

#include <filesystem>

#include "package/zip_archive.h"
#include "workbook.h"
#include "workbook_fixture.h"
#include "xml_events.h"

namespace tabulon::xlsx {
namespace {

// Returns an empty list when the folder is absent, which the callers turn into a skipped test.
// Subfolders are not searched, and sorting gives a stable order because directory iteration
// promises none.
std::vector<std::filesystem::path> corpusFiles() {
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

// Counts what a read delivers. start() clears the counts, so a sink reports only its latest read.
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
        // Rows must arrive at full width, with empty cells included, so a cell's index always
        // matches its column.
        EXPECT_EQ(row.cells.size(), cols.size());
        for (const auto& cell : row.cells) values += cell.isEmpty() ? 0 : 1;
    }
};

TEST(Corpus, EveryWorkbookStreamsOrFailsWithATypedError) {
    const auto files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << TABULON_CORPUS_DIR;
    std::size_t opened = 0;
    std::size_t with_values = 0;
    std::size_t failed = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        // Only XlsxError is caught; an exception of another type escapes and fails the test.
        try {
            Workbook book(file);
            // Counted before any sheet is read, so a workbook that opens but fails while streaming
            // is in both opened and failed.
            ++opened;
            bool any_value = false;
            for (std::size_t i = 0; i < book.sheets().size(); ++i) {
                const CellRect used = book.usedRange(i);
                CountingSink sink;
                book.read(i, Area::usedRange(), sink);
                // The range reported beforehand and the rows streamed must agree exactly, even for
                // an empty sheet.
                EXPECT_EQ(sink.rows, used.rows.size());
                EXPECT_EQ(sink.cols, used.cols);
                if (!used.empty()) {
                    EXPECT_GT(sink.values, 0u);
                }
                any_value = any_value || sink.values > 0;
            }
            with_values += any_value ? 1 : 0;
        } catch (const XlsxError& e) {
            ++failed;
            // A typed error has to say both what went wrong and in which file.
            EXPECT_FALSE(e.cause().empty());
            EXPECT_FALSE(e.file().empty());
            std::cout << "  " << file.filename().string() << ": " << e.what() << "\n";
        }
    }
    // Guards against a reader that passes by refusing nearly everything.
    EXPECT_GT(opened, files.size() / 2);
    // A reader that misses a form (a namespace, a part name) finds sheets without values.
    EXPECT_GT(with_values * 10, opened * 9) << with_values << " of " << opened << " hold values";
    std::cout << "  corpus: " << files.size() << " files, " << failed << " typed failures\n";
}

// A public workbook whose recorded dimension says A1 over 3258 rows of values.
TEST(Corpus, StaleDimensionLosesNoRows) {
    const auto file =
        std::filesystem::path(TABULON_CORPUS_DIR) / "xlsx" / "edr_Test_git_Issue_142.xlsx";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no corpus at " << TABULON_CORPUS_DIR;
    Workbook book(file);
    CountingSink sink;
    book.read(0, Area::usedRange(), sink);
    // Trusting the recorded A1 would give a single row and a single column.
    EXPECT_EQ(sink.rows, 3258u);
    EXPECT_GT(sink.cols.size(), 1u);
}

// The same workbook saved in Strict and in Transitional form gives the same numbers and texts
// (its dates and booleans are stored differently in the two files).
TEST(Corpus, StrictFormReadsLikeTransitional) {
    const auto folder = std::filesystem::path(TABULON_CORPUS_DIR) / "xlsx";
    const auto transitional = folder / "edr_Test_num_double_date_bool_string.xlsx";
    const auto strict = folder / "edr_strict_Test_num_double_date_bool_string.xlsx";
    if (!std::filesystem::exists(strict) || !std::filesystem::exists(transitional))
        GTEST_SKIP() << "no corpus at " << TABULON_CORPUS_DIR;
    Workbook a(transitional);
    Workbook b(strict);
    EXPECT_EQ(b.usedRange(0), (CellRect{{1, 30}, {1, 6}}));
    // Columns 3, 4 and 6 are left out of the comparison; the rows are left unbounded.
    for (const Span cols : {Span{1, 2}, Span{5, 5}}) {
        const std::string rows = testing::render(a, 0, Area{std::nullopt, cols});
        // Without this check, two empty renderings would compare equal and pass.
        EXPECT_GT(rows.size(), 150u);  // 30 rows of values
        EXPECT_EQ(testing::render(b, 0, Area{std::nullopt, cols}), rows);
    }
}

using testing::eventsByExpat;
using testing::eventsByScanner;

// Unpacks an entry in 64 KiB pieces until a read returns 0. A damaged entry throws XlsxError,
// which the caller skips.
std::string wholeEntry(const ZipArchive& archive, std::uint64_t index) {
    const auto source = archive.open(index);
    std::string doc;
    char buffer[1 << 16];
    while (const std::size_t n = source->read(buffer, sizeof buffer)) doc.append(buffer, n);
    return doc;
}

TEST(Corpus, ScannerAgreesWithExpatOnEveryWorksheetAndSharedStringsPart) {
    const auto files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << TABULON_CORPUS_DIR;
    std::size_t compared = 0;
    for (const auto& file : files) {
        // Held in an optional so that it can be built inside the try block and still be used after
        // it.
        std::optional<ZipArchive> archive;
        try {
            archive.emplace(file);
        } catch (const XlsxError&) {
            continue;  // not a zip: the test above covers it
        }
        for (std::uint64_t i = 0; i < archive->entryCount(); ++i) {
            // The searches below are in lower case, so they depend on the normalized name and not
            // on the stored spelling, such as sharedStrings.xml.
            const std::string name = ZipArchive::normalizedName(archive->entryName(i));
            const bool large_part = name.find("worksheets/") != std::string::npos ||
                                    name.find("sharedstrings") != std::string::npos;
            // The suffix check drops relationship parts such as worksheets/_rels/sheet1.xml.rels,
            // which also match the folder name.
            if (!large_part || !name.ends_with(".xml")) continue;
            SCOPED_TRACE(file.filename().string() + " " + name);
            std::string doc;
            try {
                doc = wholeEntry(*archive, i);
            } catch (const XlsxError&) {
                continue;  // a damaged entry, not an XML question
            }
            ++compared;
            // Expat is the reference: if it gives events the scanner must give the same ones, and
            // if it gives none the scanner must throw XlsxError.
            if (const auto expected = eventsByExpat(doc)) {
                try {
                    EXPECT_EQ(eventsByScanner(doc), *expected);
                } catch (const XlsxError& e) {
                    // Recorded as a failure instead of escaping, so the remaining parts are still
                    // compared.
                    ADD_FAILURE() << "the scanner refuses what expat reads: " << e.what();
                }
            } else {
                EXPECT_THROW(eventsByScanner(doc), XlsxError) << "expat refuses it";
            }
        }
    }
    // Requires more than one compared part per file on average, so the test cannot pass by
    // skipping most entries.
    EXPECT_GT(compared, files.size());
}

}  // namespace
}  // namespace tabulon::xlsx
