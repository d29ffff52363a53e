// The walk of an .xls before the spreadsheet application sees it: a sound workbook passes,
// every real one of the corpus too; a damaged compound file or record chain is refused with its
// cause, however the damage came (bytes overwritten, zeros, a cut, a looping sector chain).
#include "xls_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include "../test_names.h"
#include "base/xlsx_error.h"
#include "biff8_workbook.h"
#include "tiny_workbook.h"

namespace {

namespace fs = std::filesystem;
using tabulon::testdoubles::biff8Workbook;
using tabulon::testdoubles::biff8WorkbookStream;
using tabulon::xlsx::verifyXlsWorkbook;
using tabulon::xlsx::XlsxError;

class XlsCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("tabulon-xls-check-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path write(const std::string& bytes) const {
        const fs::path path = folder_ / "book.xls";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The cause of the refusal, empty when the file passes.
    std::string refusal(const std::string& bytes) const {
        try {
            verifyXlsWorkbook(write(bytes));
            return "";
        } catch (const XlsxError& e) {
            EXPECT_NE(std::string(e.what()).find("book.xls"), std::string::npos) << e.what();
            return e.what();
        }
    }

    fs::path folder_;
};

TEST_F(XlsCheck, SoundWorkbooksPass) {
    EXPECT_EQ(refusal(biff8Workbook(65'000)), "");
    EXPECT_EQ(refusal(biff8Workbook(3)), "");  // padded to 4096 bytes, as Excel does
    EXPECT_EQ(refusal(tabulon::testdoubles::excel21Worksheet("alpha", 42.5)), "");
    // Text under an .xls name is no workbook of either form: the application judges it.
    EXPECT_EQ(refusal("name,amount\nalpha,1\n"), "");
}

struct Damage {
    const char* what;
    void (*apply)(std::string& workbook);
    const char* cause;  // a piece of the refusal's text
};

void overwriteMiddleWithNoise(std::string& workbook) {
    std::mt19937 noise(20);
    const std::size_t middle = workbook.size() / 2;
    for (std::size_t i = 0; i < 4096; ++i) workbook[middle + i] = static_cast<char>(noise());
}
void overwriteMiddleWithZeros(std::string& workbook) {
    workbook.replace(workbook.size() / 2 + 3, 4096, 4096, '\0');
}
void cutTheLastSectors(std::string& workbook) { workbook.resize(workbook.size() - 4096); }
// The stream's last record (its sheet's EOF) becomes a record of another number.
void dropTheLastEof(std::string& workbook) {
    const auto stream = biff8WorkbookStream(workbook);
    workbook[stream.offset + stream.size - 4] = 0x0B;
}
// A record whose length reaches past the stream's end.
void lengthenTheLastRecord(std::string& workbook) {
    const auto stream = biff8WorkbookStream(workbook);
    workbook[stream.offset + stream.size - 2] = 0x10;
}
// The sector table points the stream's first sector at itself.
void loopTheStreamChain(std::string& workbook) {
    const auto stream = biff8WorkbookStream(workbook);
    const std::uint32_t first = static_cast<std::uint32_t>(stream.offset / 512 - 1);
    for (int byte = 0; byte < 4; ++byte)
        workbook[512 + 4 * first + byte] = static_cast<char>((first >> (8 * byte)) & 0xFF);
}

class XlsCheckDamage : public XlsCheck, public ::testing::WithParamInterface<Damage> {};

TEST_P(XlsCheckDamage, IsRefusedWithItsCause) {
    std::string workbook = biff8Workbook(65'000);
    GetParam().apply(workbook);
    const std::string cause = refusal(workbook);
    EXPECT_NE(cause.find(GetParam().cause), std::string::npos) << cause;
}

INSTANTIATE_TEST_SUITE_P(
    Table, XlsCheckDamage,
    ::testing::Values(Damage{"noise_in_the_middle", overwriteMiddleWithNoise, "Workbook stream"},
                      Damage{"zeros_in_the_middle", overwriteMiddleWithZeros, "record number 0"},
                      Damage{"cut_short", cutTheLastSectors, "past the end of the file"},
                      Damage{"last_eof_missing", dropTheLastEof, "without their EOF"},
                      Damage{"last_record_too_long", lengthenTheLastRecord, "past the end"},
                      Damage{"looping_chain", loopTheStreamChain, "loops"}),
    NamedByWhat());

TEST_F(XlsCheck, ABareBiff2WorksheetCutInARecordIsRefused) {
    std::string sheet = tabulon::testdoubles::excel21Worksheet("alpha", 42.5);
    sheet.resize(sheet.size() - 7);
    EXPECT_NE(refusal(sheet).find("runs past the end of the stream"), std::string::npos);
}

// Every .xls of the corpus that LibreOffice opens passes; the three with a damaged compound
// file (PROVENANCE.md says so of each) are refused.
TEST(XlsCheckCorpus, PassesTheSoundOnesAndRefusesTheDamagedOnes) {
    const fs::path folder = fs::path(TABULON_CORPUS_DIR) / "xls";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
    const std::set<std::string> damaged = {"edr_Test_Issue_12556_corrupt.xls",
                                           "lxls_xls2csv_ole_ole2_fread_327.xls",
                                           "php_oleloop.xls"};
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        bool refused = false;
        try {
            verifyXlsWorkbook(entry.path());
        } catch (const XlsxError& e) {
            refused = true;
            EXPECT_TRUE(damaged.count(name)) << e.what();
        }
        EXPECT_EQ(refused, damaged.count(name) == 1) << name;
        ++checked;
    }
    EXPECT_GE(checked, 30);
}

}  // namespace
