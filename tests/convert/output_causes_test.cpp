// A save folder that cannot be written tells the user why, under the converter's own message:
// "没有写入权限" for a read-only folder, "磁盘已满" for a full disk; nothing is left in the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../test_names.h"
#include "csv_to_xlsx.h"
#include "run_common.h"
#include "xlsx_fixture.h"
#include "xlsx_to_csv.h"

// The folders that cannot be written are tmpfs mounts and POSIX permissions (scratch_mount.h).
#ifndef _WIN32
#include "path_text.h"
#include "scratch_mount.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using testdoubles::Folders;
using testdoubles::RecordingHost;
using testdoubles::ScratchMount;

constexpr int kRows = 20'000;  // outputs well beyond the full disk's 64 KiB

// The first message of an XLSX to CSV run over one workbook of kRows rows.
std::string xlsxToCsvMessage(const Folders& folders, const fs::path& save) {
    std::string data;
    for (int r = 1; r <= kRows; ++r) {
        const std::string n = std::to_string(r);
        data += testdoubles::row(r, testdoubles::num("A" + n, n) + testdoubles::num("B" + n, n));
    }
    testdoubles::writeWorkbook(folders.source / "book.xlsx",
                               {{{"Sheet1", data, {}, false}}, {}, false});
    XlsxToCsvOptions options;
    options.sourceFolder = folders.source;
    options.saveFolder = save;
    options.encoding = "utf-8";
    RecordingHost host;
    EXPECT_FALSE(runXlsxToCsv(options, host).complete);
    return host.messages.empty() ? std::string() : host.messages.front();
}

std::string csvToXlsxMessage(const Folders& folders, const fs::path& save) {
    {
        std::ofstream csv(folders.source / "table.csv", std::ios::binary);
        for (int r = 1; r <= kRows; ++r) csv << r << ",text " << r << "\n";
    }
    CsvToXlsxOptions options;
    options.sourceFolder = folders.source;
    options.saveFolder = save;
    options.encoding = "utf-8";
    options.delimiterChoice = kDelimiterComma;
    RecordingHost host;
    EXPECT_FALSE(runCsvToXlsx(options, host).complete);
    return host.messages.empty() ? std::string() : host.messages.front();
}

struct CauseCase {
    const char* what;
    std::string (*run)(const Folders&, const fs::path&);
    ScratchMount::Kind kind;
    std::string expectedStart;  // the box ("title|text") begins with this
    std::string expectedEnd;    // and ends with this
};

class OutputCauses : public ::testing::TestWithParam<CauseCase> {};

TEST_P(OutputCauses, NameTheRealCauseOnALineOfItsOwnAndLeaveNothing) {
    const CauseCase& c = GetParam();
    Folders folders;
    ScratchMount save(folders.root / "mounted-save", c.kind);
    if (!save.available()) GTEST_SKIP() << "a full disk needs root to mount a small tmpfs";
    const std::string message = c.run(folders, save.path());
    EXPECT_TRUE(message.starts_with(std::string(kErrTitle) + "|" + c.expectedStart)) << message;
    EXPECT_TRUE(message.ends_with(c.expectedEnd)) << message;
    EXPECT_TRUE(fs::is_empty(save.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutputCauses,
    ::testing::Values(
        CauseCase{"xlsx2csv read-only folder", xlsxToCsvMessage, ScratchMount::Kind::ReadOnly,
                  std::string(kXlsxToCsvSaveFailed) + "\n没有写入权限",
                  std::string(kXlsxToCsvSaveFailed) + "\n没有写入权限"},
        CauseCase{"xlsx2csv full disk", xlsxToCsvMessage, ScratchMount::Kind::Full,
                  "CSV文件写入失败\n工作簿：", "\n工作表：Sheet1\n原因：磁盘已满"},
        CauseCase{"csv2xlsx read-only folder", csvToXlsxMessage, ScratchMount::Kind::ReadOnly,
                  "保存失败,请检查文件是否被占用,或该xlsx文件是临时文件!\n没有写入权限",
                  "临时文件!\n没有写入权限"},
        CauseCase{"csv2xlsx full disk", csvToXlsxMessage, ScratchMount::Kind::Full,
                  "保存失败,请检查文件是否被占用,或该xlsx文件是临时文件!\n", "\n磁盘已满"}),
    NamedByWhat());

}  // namespace
}  // namespace tabulon
#endif
