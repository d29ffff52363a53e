// Every workbook of the corpus of real files, converted on its own: the run completes, or it
// ends with one "Err Message:" box that names the workbook. Nothing is written outside the
// save folder, and nothing but CSV files directly in it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "path_text.h"
#include "run_common.h"
#include "xlsx_fixture.h"
#include "xlsx_to_csv.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpusWorkbooks() {
    std::vector<fs::path> files;
    const fs::path folder = fs::path(TABULON_CORPUS_DIR) / "xlsx";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".xlsx" || ext == ".xlsm"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct Mode {
    const char* what;
    const char* encoding;
    const char* cells;  // null for all used cells
};

TEST(Corpus, EveryWorkbookConvertsOrEndsWithAMessageNamingIt) {
    const std::vector<fs::path> files = corpusWorkbooks();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << TABULON_CORPUS_DIR;
    const Mode modes[] = {{"used cells in utf-8", "utf-8", nullptr},
                          {"areas in gbk", "gbk", "A1:C3,B,2:3"}};
    std::size_t converted = 0, refused = 0;
    for (const Mode& mode : modes) {
        for (const fs::path& file : files) {
            SCOPED_TRACE(std::string(mode.what) + ": " + file.filename().string());
            testdoubles::Folders folders;
            // Listed as .xlsx whatever the corpus calls it (a macro workbook is one too).
            const fs::path copy = folders.source / file.filename().replace_extension(".xlsx");
            fs::copy_file(file, copy);
            XlsxToCsvOptions options;
            options.sourceFolder = folders.source;
            options.saveFolder = folders.save;
            options.encoding = mode.encoding;
            if (mode.cells != nullptr) {
                options.cellSelection = CellSelection::Areas;
                options.cellRangeText = mode.cells;
            }
            testdoubles::RecordingHost host;
            const RunOutcome outcome = runXlsxToCsv(options, host);
            if (outcome.complete) {
                ++converted;
                EXPECT_TRUE(host.messages.empty()) << host.messages.front();
                // A workbook that lists no sheet to convert is not counted.
                const std::string count = outcome.converted == 1 ? "1" : "0";
                EXPECT_TRUE(host.statuses.back().starts_with("成功转换" + count + "个文件"))
                    << host.statuses.back();
                if (outcome.converted == 0) {
                    EXPECT_TRUE(fs::is_empty(folders.save));
                }
            } else {
                ++refused;
                ASSERT_EQ(host.messages.size(), 1u);
                const std::string& box = host.messages[0];
                EXPECT_TRUE(box.starts_with(std::string(kErrTitle) + "|")) << box;
                EXPECT_NE(box.find("工作簿：" + files::utf8FromPath(copy)), std::string::npos)
                    << box;
            }
            for (const auto& entry : fs::recursive_directory_iterator(folders.root)) {
                if (entry.is_directory()) {
                    EXPECT_TRUE(entry.path() == folders.source || entry.path() == folders.save)
                        << entry.path();
                    continue;
                }
                if (entry.path() == copy) continue;
                EXPECT_EQ(entry.path().parent_path(), folders.save) << entry.path();
                EXPECT_EQ(entry.path().extension(), ".csv") << entry.path();
            }
        }
    }
    // The corpus holds damaged and encrypted files on purpose, but most of it is readable.
    EXPECT_GT(converted, refused);
}

}  // namespace
}  // namespace tabulon
