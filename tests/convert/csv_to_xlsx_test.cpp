/*
 * Runs the CSV to XLSX conversion on real files in temporary folders and reads the saved workbooks
 * back. A test writes its sources, adjusts the options, runs once and then checks three things:
 * the outcome, the statuses and messages that the recording host collected, and the files in the
 * save folder. Parameterized suites reuse the same fixture for start checks, sheet titles,
 * delimiters, encodings and sheet limits. Several of the failure tests also check that the run
 * stops at the first bad file and leaves no workbook for it.
 */
#include "csv_to_xlsx.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../native_join.h"
#include "codec.h"
#include "file_contents.h"
#include "folder_in_the_way.h"
#include "recording_host.h"
#include "xlsx_cells.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using tabulon::testdoubles::contents;
using tabulon::testdoubles::directoryInTheWayCause;
using tabulon::testdoubles::messageText;
using tabulon::testdoubles::readWorkbook;
using tabulon::testdoubles::RecordingHost;
using tabulon::testdoubles::Rows;
using ::testing::HasSubstr;

// gtest's regular expressions are POSIX ones on Linux but a small subset without brackets on
// Windows: the standard library's are the same everywhere.
MATCHER_P(FullyMatches, pattern, std::string("matches ") + pattern) {
    // regex_match needs the whole text to match, so stray text before or after a status line fails
    // the test.
    return std::regex_match(arg, std::regex(pattern));
}

const std::string kGbkName = tabulon::text::encodeFromUtf8("张三", "gbk");

// Gives each test empty "src" and "save" folders and options that are valid as they stand, so a
// test changes only what it is about.
class CsvToXlsx : public ::testing::Test {
  protected:
    // In a parameterized test the name contains a slash, which makes the root a nested folder;
    // create_directories makes the levels above it too.
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("tabulon_c2x_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Removes what an aborted earlier run left, which would otherwise show up in saveTree().
        fs::remove_all(root_);
        fs::create_directories(root_ / "src");
        fs::create_directories(root_ / "save");
        options_.sourceFolder = root_ / "src";
        options_.saveFolder = root_ / "save";
        options_.encoding = kDetectEncoding;
        options_.delimiterChoice = kDelimiterComma;
    }
    void TearDown() override { fs::remove_all(root_); }

    // Takes raw bytes, so a test can store any encoding, a byte order mark or broken text exactly.
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before the run starts.
    fs::path source(const std::string& relative, const std::string& bytes) {
        fs::path path = root_ / "src" / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A source file's path as the run names it: in the platform's own separators.
    std::string sourceText(const std::string& relative) const {
        return (root_ / "src" / relative).make_preferred().string();
    }
    // Takes the output's name relative to the save folder, not the source's, and covers the rows
    // alone; tests that need sheet titles call readWorkbook themselves.
    Rows rowsOf(const std::string& relative) {
        return readWorkbook(root_ / "save" / relative).rows;
    }
    // The host is shared by all runs of one test, so statuses and messages of a second run would
    // be added to those of the first.
    RunOutcome run() { return runCsvToXlsx(options_, host_); }
    // Gives an empty text when there was no message, so it can be streamed into any assertion.
    // Tests that need the "Err Message:|" prefix read host_.messages directly.
    std::string lastMessage() const {
        return host_.messages.empty() ? std::string() : messageText(host_.messages.back());
    }
    // Lists folders as well as files, so an empty output folder left by a failed run is noticed.
    // Directory iteration has no fixed order, hence the sort, and generic_string gives forward
    // slashes on every platform.
    std::vector<std::string> saveTree() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(root_ / "save")) {
            names.push_back(fs::relative(e.path(), root_ / "save").generic_string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root_;
    CsvToXlsxOptions options_;
    RecordingHost host_;
};

// An empty folder is a success, not an error: the closing status still appears, with a count of 0.
TEST_F(CsvToXlsx, EmptySourceFolderEndsAtOnceWithCountZero) {
    RunOutcome outcome = run();
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(outcome.converted, 0);
    ASSERT_EQ(host_.statuses.size(), 1u);
    // The time taken differs from run to run, so only its form is checked.
    EXPECT_THAT(host_.statuses[0], FullyMatches("成功转换0个文件，耗时[0-9]+\\.[0-9]+秒!"));
    EXPECT_TRUE(host_.messages.empty());
}

TEST_F(CsvToXlsx, ConvertsTreeInListOrderWithStatusAndEndMessage) {
    source("a.csv", "x,y\n1,2\n");
    // An empty file still counts and still gives a workbook: no rows, one sheet with the default
    // title.
    source("sub/b.csv", "");
    RunOutcome outcome = run();
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(outcome.converted, 2);
    // One status for each file, in list order, and then the closing line.
    ASSERT_EQ(host_.statuses.size(), 3u);
    EXPECT_EQ(host_.statuses[0], sourceText("a.csv"));
    EXPECT_EQ(host_.statuses[1], sourceText("sub/b.csv"));
    EXPECT_THAT(host_.statuses[2], FullyMatches("成功转换2个文件，耗时[0-9]+\\.[0-9]+秒!"));
    EXPECT_EQ(rowsOf("a.xlsx"), (Rows{{"x", "y"}, {"1", "2"}}));
    auto empty = readWorkbook(root_ / "save" / "sub" / "b.xlsx");
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_EQ(empty.sheetTitles, std::vector<std::string>{"Sheet1"});
    EXPECT_EQ(saveTree(), (std::vector<std::string>{"a.xlsx", "sub", "sub/b.xlsx"}));
}

// One way in which a run must fail before it starts. A folder of std::nullopt keeps the fixture's
// existing one, so each case has a single cause.
struct StartCheck {
    const char* label;
    std::optional<std::string> sourceFolder;
    std::optional<std::string> saveFolder;
    bool nameWanted;
    std::string name;
    std::string delimiterChoice;
    std::string message;
};

class StartChecks : public CsvToXlsx, public ::testing::WithParamInterface<StartCheck> {};

// A convertible a.csv is in place, so a check that came too late would show up as a status or as a
// file in the save folder.
TEST_P(StartChecks, EndTheRunBeforeAnyFile) {
    const StartCheck& c = GetParam();
    source("a.csv", "x\n");
    if (c.sourceFolder) options_.sourceFolder = *c.sourceFolder;
    if (c.saveFolder) options_.saveFolder = *c.saveFolder;
    options_.fixedSheetNameWanted = c.nameWanted;
    options_.fixedSheetName = c.name;
    options_.delimiterChoice = c.delimiterChoice;
    RunOutcome outcome = run();
    EXPECT_FALSE(outcome.complete);
    ASSERT_EQ(host_.messages.size(), 1u);
    // Compares the raw host text, prefix included.
    EXPECT_EQ(host_.messages[0], "Err Message:|" + c.message);
    EXPECT_TRUE(host_.statuses.empty());
    EXPECT_TRUE(saveTree().empty());
}

// The source "." is refused with the message for a missing folder, although it names an existing
// one. The long sheet name has 32 characters, one over the limit; in UTF-8 it takes 96 bytes, so
// the limit cannot be a count of bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartChecks,
    ::testing::Values(StartCheck{"source_missing", "/no/such/folder", std::nullopt, false, "",
                                 kDelimiterComma, "源文件夹路径不存在,请选选择文件夹!"},
                      StartCheck{"source_dot", ".", std::nullopt, false, "", kDelimiterComma,
                                 "源文件夹路径不存在,请选选择文件夹!"},
                      StartCheck{"save_missing", std::nullopt, "/no/such/folder", false, "",
                                 kDelimiterComma, "保存文件夹路径不存在,请选选择文件夹!"},
                      StartCheck{"illegal_sheet_name", std::nullopt, std::nullopt, true, "a/b",
                                 kDelimiterComma, "指定工作表名称包含非法字符(:\\/?[])"},
                      StartCheck{"sheet_name_too_long", std::nullopt, std::nullopt, true,
                                 "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二",
                                 kDelimiterComma, "指定工作表名称不能超过31个字符!"},
                      StartCheck{"sheet_name_apostrophe", std::nullopt, std::nullopt, true, "'x",
                                 kDelimiterComma, "指定工作表名称不能以单引号开头或结尾!"},
                      StartCheck{"empty_other_delimiter", std::nullopt, std::nullopt, false, "",
                                 kDelimiterOther, "分列符号不能为空!"}),
    [](const auto& param) { return std::string(param.param.label); });

// A leftover illegal name must not block the run while the fixed name is switched off.
TEST_F(CsvToXlsx, IllegalNameIsNotTestedWhenNotWanted) {
    source("a.csv", "x\n");
    options_.fixedSheetName = "a/b";
    EXPECT_TRUE(run().complete);
}

// Pairs the switch and the name entered with the title that the sheet must get.
struct SheetTitleCase {
    const char* label;
    bool wanted;
    std::string name;
    std::string title;
};

class SheetTitles : public CsvToXlsx, public ::testing::WithParamInterface<SheetTitleCase> {};

TEST_P(SheetTitles, FixedOrDefault) {
    source("a.csv", "x\n");
    options_.fixedSheetNameWanted = GetParam().wanted;
    options_.fixedSheetName = GetParam().name;
    ASSERT_TRUE(run().complete) << lastMessage();
    EXPECT_EQ(readWorkbook(root_ / "save" / "a.xlsx").sheetTitles,
              std::vector<std::string>{GetParam().title});
}

// Blanks around a fixed name are kept. An empty name with the switch on falls back to "Sheet1" and
// does not end the run.
INSTANTIATE_TEST_SUITE_P(Cases, SheetTitles,
                         ::testing::Values(SheetTitleCase{"fixed", true, " 汇总 ", " 汇总 "},
                                           SheetTitleCase{"wanted_but_empty", true, "", "Sheet1"},
                                           SheetTitleCase{"not_wanted", false, "汇总", "Sheet1"}),
                         [](const auto& param) { return std::string(param.param.label); });

// The field other matters only when the choice is the "other" entry.
struct DelimiterCase {
    const char* label;
    std::string choice;
    std::string other;
    std::string csv;
    Rows rows;
};

class Delimiters : public CsvToXlsx, public ::testing::WithParamInterface<DelimiterCase> {};

TEST_P(Delimiters, SplitFieldsWithQuoting) {
    const DelimiterCase& c = GetParam();
    source("d.csv", c.csv);
    options_.delimiterChoice = c.choice;
    options_.otherDelimiter = c.other;
    // Streams the host's last message, so a failed run shows its cause in the test output.
    ASSERT_TRUE(run().complete) << lastMessage();
    EXPECT_EQ(rowsOf("d.xlsx"), c.rows);
}

// In the first case a quoted CR LF is stored as a single LF, a doubled quote becomes one, a blank
// line stays as an empty row, and the last line counts without a line end. A delimiter may be
// longer than one character: "a||b|c||d" splits at "||" into a, b|c and d. The choice is trimmed,
// as the semicolon case shows, but a custom delimiter is not, so a single space works.
INSTANTIATE_TEST_SUITE_P(
    Cases, Delimiters,
    ::testing::Values(
        DelimiterCase{"comma_quoted",
                      kDelimiterComma,
                      "",
                      "\"x,y\",\"two\r\nlines\",\"q\"\"q\"\n\nlast",
                      {{"x,y", "two\nlines", "q\"q"}, {}, {"last"}}},
        DelimiterCase{"semicolon",
                      " 英文分号; ",
                      "",
                      "a;b;;c\nApple;1,5\na;\"b;c\";d\n",
                      {{"a", "b", "", "c"}, {"Apple", "1,5"}, {"a", "b;c", "d"}}},
        DelimiterCase{"tab", kDelimiterTab, "", "a\tb,c\t\"d\te\"\n", {{"a", "b,c", "d\te"}}},
        DelimiterCase{"space", kDelimiterSpace, "", "a b  c\n", {{"a", "b", "", "c"}}},
        DelimiterCase{"other_text", kDelimiterOther, "||", "a||b|c||d\n", {{"a", "b|c", "d"}}},
        DelimiterCase{"other_not_trimmed", kDelimiterOther, " ", "a b\n", {{"a", "b"}}},
        DelimiterCase{
            "control_characters_kept", kDelimiterComma, "", "a\x01z,\x1F\n", {{"a\x01z", "\x1F"}}},
        // Characters that XML 1.0 forbids are written as escapes: the sheet stays well-formed.
        DelimiterCase{"xml_forbidden_characters_kept",
                      kDelimiterComma,
                      "",
                      "\uFFFE,a\uFFFFb,\x02\x0B\x0C\x1B\n",
                      {{"\uFFFE", "a\uFFFFb", "\x02\x0B\x0C\x1B"}}}),
    [](const auto& param) { return std::string(param.param.label); });

// For the fixed choices the second argument is ignored. A label that is nearly right, such as the
// semicolon's without its leading words, throws instead of falling back to a default.
TEST(DelimiterFor, MapsTheRadioValues) {
    EXPECT_EQ(delimiterFor("英文逗号,", "x"), ",");
    EXPECT_EQ(delimiterFor("英文分号;", "x"), ";");
    EXPECT_EQ(delimiterFor("制表符tab", "x"), "\t");
    EXPECT_EQ(delimiterFor("空格", "x"), " ");
    EXPECT_EQ(delimiterFor(" 其他 ", " ab "), " ab ");
    EXPECT_THROW(delimiterFor("分号", ""), std::invalid_argument);
}

// Holds either the expected rows or, when rows is empty, the message that ends the run. In a
// message, "{e.csv}" stands for the source file's full path, which is known only once the test
// folder exists.
struct EncodingCase {
    const char* label;
    std::string choice;
    std::string bytes;
    std::optional<Rows> rows;  // or the message that ends the run
    std::string message = {};
};

class Encodings : public CsvToXlsx, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(Encodings, FirstPassFallbackAndMessages) {
    const EncodingCase& c = GetParam();
    source("e.csv", c.bytes);
    // Sorted after e.csv, so it shows whether the run went on after the failure.
    source("z.csv", "later\n");  // never touched after a failure
    options_.encoding = c.choice;
    RunOutcome outcome = run();
    if (c.rows) {
        ASSERT_TRUE(outcome.complete) << lastMessage();
        EXPECT_EQ(rowsOf("e.xlsx"), *c.rows);
        return;
    }
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.converted, 0);
    std::string message = c.message;
    // Replaces the 7 characters of "{e.csv}" with the path as the run spells it. Messages without
    // the marker are compared as they are.
    if (std::size_t at = message.find("{e.csv}"); at != std::string::npos) {
        message.replace(at, 7, sourceText("e.csv"));
    }
    EXPECT_EQ(lastMessage(), message);
    // The last status is still the failed file: no later file was started and no closing line was
    // written.
    EXPECT_EQ(host_.statuses.back(), sourceText("e.csv"));
    EXPECT_TRUE(saveTree().empty());
}

std::string gbk(const std::string& utf8) { return tabulon::text::encodeFromUtf8(utf8, "gbk"); }

// The header has 40 bytes with its line end, so the first 32 bytes say nothing about the encoding.
// The 3000 rows after it let the test notice any row that is lost or read twice when GBK text
// turns up after the ASCII start.
std::string asciiHeadGbkBody() {
    std::string bytes = "id,name,remark,city,and,some,more,ascii\n";  // over 32 bytes of ASCII
    for (int i = 0; i < 3000; ++i) bytes += std::to_string(i) + "," + gbk("张三,北京") + "\n";
    return bytes;
}

// Must mirror asciiHeadGbkBody row for row. Data rows have three fields under a header of eight,
// and the short rows are expected back without padding.
Rows asciiHeadGbkRows() {
    Rows rows = {{"id", "name", "remark", "city", "and", "some", "more", "ascii"}};
    for (int i = 0; i < 3000; ++i) rows.push_back({std::to_string(i), "张三", "北京"});
    return rows;
}

// Over 32 bytes of ASCII, then rows of two fields of text in an encoding.
std::string asciiHeadBody(const char* encoding, const std::string& fields) {
    std::string bytes = "id,name,remark,city,and,some,more,ascii\n";
    for (int i = 0; i < 300; ++i) {
        // Only the two text fields need encoding: the number, the comma after it and the line end
        // are the same bytes in every encoding these cases pass in.
        bytes += std::to_string(i) + "," + tabulon::text::encodeFromUtf8(fields, encoding) + "\n";
    }
    return bytes;
}

// Expected rows for asciiHeadBody; first and second are the two halves of its fields argument, cut
// at the comma.
Rows asciiHeadRows(const std::string& first, const std::string& second) {
    Rows rows = {{"id", "name", "remark", "city", "and", "some", "more", "ascii"}};
    for (int i = 0; i < 300; ++i) rows.push_back({std::to_string(i), first, second});
    return rows;
}

// A named encoding that fails is followed by one more attempt as GB18030, while detection tries a
// longer list; the failure messages show both. Chosen "utf-8" keeps a byte order mark as U+FEFF in
// the first cell, whereas "utf-8-sig" and detection drop it. The UTF-16 bytes contain zeros, so
// their length, 10, is passed explicitly. Literals are split after a byte order mark because a
// following "a" would be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, Encodings,
    ::testing::Values(
        EncodingCase{"detected_gbk", kDetectEncoding, gbk("姓名,城市\n张三,北京\n"),
                     Rows{{"姓名", "城市"}, {"张三", "北京"}}},
        EncodingCase{"detected_utf8_bom_dropped", kDetectEncoding,
                     "\xEF\xBB\xBF"
                     "a,b\n",
                     Rows{{"a", "b"}}},
        EncodingCase{"detected_utf16", kDetectEncoding,
                     std::string("\xFF\xFE"
                                 "a\0,\0b\0\n\0",
                                 10),
                     Rows{{"a", "b"}}},
        EncodingCase{"detected_utf16le_without_bom", kDetectEncoding,
                     tabulon::text::encodeFromUtf8("名称,数量\n螺丝,12\n", "utf-16le"),
                     Rows{{"名称", "数量"}, {"螺丝", "12"}}},
        EncodingCase{"detected_short_big5", kDetectEncoding,
                     tabulon::text::encodeFromUtf8("中文,測試\n", "big5"), Rows{{"中文", "測試"}}},
        EncodingCase{"detected_short_cp1252", kDetectEncoding,
                     tabulon::text::encodeFromUtf8("Größe,Año\n", "windows-1252"),
                     Rows{{"Größe", "Año"}}},
        EncodingCase{"ascii_head_gbk_body_every_row_once", kDetectEncoding, asciiHeadGbkBody(),
                     asciiHeadGbkRows()},
        EncodingCase{"detected_gbk_euro_after_the_head", kDetectEncoding,
                     gbk("姓名,城市,备注,金额\n张三,北京,销售部,100€\n"),
                     Rows{{"姓名", "城市", "备注", "金额"}, {"张三", "北京", "销售部", "100€"}}},
        EncodingCase{"detected_gbk_euro_in_the_head", kDetectEncoding,
                     gbk("金额€,城市\n100€,北京\n"), Rows{{"金额€", "城市"}, {"100€", "北京"}}},
        EncodingCase{"chosen_utf8_falls_back_to_gbk_euro", "utf-8", gbk("张三,€\n"),
                     Rows{{"张三", "€"}}},
        EncodingCase{"chosen_gbk_trimmed", " gbk ", gbk("你好,€\n"), Rows{{"你好", "€"}}},
        EncodingCase{"chosen_utf8_keeps_bom", "utf-8",
                     "\xEF\xBB\xBF"
                     "a\n",
                     Rows{{"\uFEFF"
                           "a"}}},
        EncodingCase{"chosen_utf8_sig_drops_bom", "utf-8-sig",
                     "\xEF\xBB\xBF"
                     "a\n",
                     Rows{{"a"}}},
        EncodingCase{"chosen_utf8_falls_back_to_gb18030", "utf-8", gbk("张三,北京\n"),
                     Rows{{"张三", "北京"}}},
        EncodingCase{"fallback_fails_too", "utf-8", "ok\n\xFF\xFF\n", std::nullopt,
                     "无法解析csv文件字符编码!\n{e.csv}\n尝试过的编码: utf-8, gb18030"},
        // A file's first 32 bytes are all ASCII: a window from its first non-ASCII byte
        // decides, and a reading that would garble it is never taken.
        EncodingCase{"ascii_head_big5_body", kDetectEncoding, asciiHeadBody("big5", "張三,臺北"),
                     asciiHeadRows("張三", "臺北")},
        EncodingCase{"ascii_head_shift_jis_body", kDetectEncoding,
                     asciiHeadBody("shift_jis", "山田,東京"), asciiHeadRows("山田", "東京")},
        EncodingCase{"ascii_head_euc_kr_body", kDetectEncoding,
                     asciiHeadBody("euc-kr", "홍길동,서울"), asciiHeadRows("홍길동", "서울")},
        EncodingCase{"ascii_head_cp1252_body", kDetectEncoding,
                     asciiHeadBody("windows-1252", "José,Größe"), asciiHeadRows("José", "Größe")},
        EncodingCase{"auto_is_detection", "auto", asciiHeadBody("big5", "張三,臺北"),
                     asciiHeadRows("張三", "臺北")},
        EncodingCase{"detection_trimmed_of_ideographic_space", "字符编码\u3000",
                     asciiHeadBody("big5", "張三,臺北"), asciiHeadRows("張三", "臺北")},
        EncodingCase{"chosen_gbk_trimmed_of_ideographic_space", "\u3000gbk\u3000", gbk("你好,€\n"),
                     Rows{{"你好", "€"}}},
        // Big5 bytes that GB18030 reads as Private Use characters: refused, never garbled.
        EncodingCase{"chosen_utf8_big5_not_garbled_as_gb18030", "utf-8",
                     tabulon::text::encodeFromUtf8("姓名,年齡\n張三,28\n", "big5"), std::nullopt,
                     "无法解析csv文件字符编码!\n{e.csv}\n尝试过的编码: utf-8, gb18030"},
        EncodingCase{"nothing_reads_cleanly", kDetectEncoding,
                     "id,name,remark,city,and,some,more\n1,\xFF\xFE\xFF\x80\x81\n", std::nullopt,
                     "无法解析csv文件字符编码!\n{e.csv}\n尝试过的编码: utf-8, utf-16le, utf-16be, "
                     "gb18030, big5, shift_jis, euc-jp, cp949, windows-1252, iso-8859-15, "
                     "iso-8859-1"},
        EncodingCase{"unknown_encoding_name", "no-such-encoding", "a\n", std::nullopt,
                     "csv字符编码有误!"}),
    [](const auto& param) { return std::string(param.param.label); });

// The ".csv" replacement is case-sensitive and applies to every occurrence: Report.CSV keeps its
// name, and a.csv.csv becomes a.xlsx.xlsx.
TEST_F(CsvToXlsx, OutputNames) {
    source("Report.CSV", "r\n");
    source("a.csv.csv", "a\n");
    ASSERT_TRUE(run().complete) << lastMessage();
    EXPECT_EQ(saveTree(), (std::vector<std::string>{"Report.CSV", "a.xlsx.xlsx"}));
    // Despite its name, the saved Report.CSV is a workbook.
    EXPECT_EQ(rowsOf("Report.CSV"), (Rows{{"r"}}));
}

// Report.CSV would keep its name, as in OutputNames, and here that name is the input itself. The
// output gets ".xlsx" appended instead, while plain.csv already maps to a different name and needs
// no such change.
TEST_F(CsvToXlsx, InputIsNeverOverwrittenWhenSaveFolderIsSourceFolder) {
    fs::path input = source("Report.CSV", "r,1\n");
    source("plain.csv", "p\n");
    options_.saveFolder = options_.sourceFolder;
    RunOutcome outcome = run();
    ASSERT_TRUE(outcome.complete) << lastMessage();
    // The source still holds its original bytes after the run.
    EXPECT_EQ(contents(input), "r,1\n");
    EXPECT_EQ(readWorkbook(root_ / "src" / "Report.CSV.xlsx").rows, (Rows{{"r", "1"}}));
    EXPECT_EQ(readWorkbook(root_ / "src" / "plain.xlsx").rows, (Rows{{"p"}}));
}

// The word "data" occurs twice in the path, once as the source folder and once below it. The
// second must survive, so the output is a/data/b.xlsx under the save folder.
TEST_F(CsvToXlsx, OnlyTheLeadingSourceFolderTextIsReplaced) {
    fs::path base = root_ / "data";
    fs::create_directories(base / "a" / "data");
    std::ofstream(base / "a" / "data" / "b.csv") << "v\n";
    options_.sourceFolder = base;
    ASSERT_TRUE(run().complete) << lastMessage();
    EXPECT_EQ(rowsOf("a/data/b.xlsx"), (Rows{{"v"}}));
}

// Three files with the failure in the middle: a.xlsx must remain, b.csv must be reported, and
// c.csv must not be started.
TEST_F(CsvToXlsx, SaveFailureEndsTheRunAndKeepsEarlierWorkbooks) {
    source("a.csv", "a\n");
    source("b.csv", "b\n");
    source("c.csv", "c\n");
    // A folder where b.xlsx should go: the workbook cannot take its name.
    fs::create_directories(root_ / "save" / "b.xlsx" / "inside");
    RunOutcome outcome = run();
    EXPECT_FALSE(outcome.complete);
    // Only a.csv counts; the file whose save failed does not.
    EXPECT_EQ(outcome.converted, 1);
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(lastMessage(),
              std::string("保存失败,请检查文件是否被占用,或该xlsx文件是临时文件!\n") +
                  directoryInTheWayCause());
    EXPECT_EQ(host_.statuses.back(), sourceText("b.csv"));
    // The exact list also rules out a partly written or temporary file left beside the blocked
    // name.
    EXPECT_EQ(saveTree(), (std::vector<std::string>{"a.xlsx", "b.xlsx", "b.xlsx/inside"}));
}

// A regular file already has the name of the needed sub folder, so the folder cannot be created.
// The message must name the output folder, not the source file.
TEST_F(CsvToXlsx, OutputFolderThatCannotBeCreatedIsNamed) {
    source("sub/x.csv", "x\n");
    std::ofstream(root_ / "save" / "sub") << "a file in the way";
    EXPECT_FALSE(run().complete);
    EXPECT_THAT(lastMessage(), ::testing::StartsWith("保存文件夹无法创建\n文件夹：" +
                                                     (root_ / "save" / "sub").string()));
}

#ifdef __linux__
TEST_F(CsvToXlsx, FileThatCannotBeReadIsNamedWithTheCause) {
    // Listed as a regular file, opened without trouble, and no byte of it can be read: the
    // first page of the address space is never mapped.
    fs::create_symlink("/proc/self/mem", root_ / "src" / "a.csv");
    // Comes after a.csv in the list; the empty save folder at the end shows that it was not
    // converted.
    source("b.csv", "b\n");
    EXPECT_FALSE(run().complete);
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_THAT(host_.messages[0], ::testing::StartsWith("Err Message:|"));
    // The message carries both the path of the file and the reason for the failure.
    EXPECT_THAT(lastMessage(), HasSubstr("无法读取文件:" + sourceText("a.csv")));
    EXPECT_THAT(lastMessage(), HasSubstr("cannot read"));
    EXPECT_TRUE(saveTree().empty());
}
#endif

// limitText is the part of the message that tells which limit was hit, as the rest depends on the
// path.
struct LimitCase {
    const char* label;
    std::string csv;
    std::string limitText;
};

class Limits : public CsvToXlsx, public ::testing::WithParamInterface<LimitCase> {};

// The message must give both the limit and the file, and the empty save folder shows that no
// truncated workbook was written.
TEST_P(Limits, FileThatDoesNotFitASheetIsNamedAndNotSaved) {
    fs::path input = source("big.csv", GetParam().csv);
    RunOutcome outcome = run();
    EXPECT_FALSE(outcome.complete);
    EXPECT_THAT(lastMessage(), HasSubstr(GetParam().limitText));
    EXPECT_THAT(lastMessage(), HasSubstr(input.make_preferred().string()));
    EXPECT_TRUE(saveTree().empty());
}

// The first three cases are one past a limit: 1,048,577 line ends are that many rows, 16,384
// commas make 16,385 fields, and 32,768 characters are one more than a cell holds. The third also
// expects the place of the cell, row 1 and column 2, both counted from 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Limits,
    ::testing::Values(
        LimitCase{"rows", std::string(1'048'577, '\n'), "1048576"},
        LimitCase{"columns", std::string(16'384, ',') + "\n", "16384"},
        LimitCase{"characters", "a," + std::string(32'768, 'x') + "\n", "32767个字符),第1行第2列"},
        LimitCase{"characters_memory_guard", std::string(200'000, 'x'), "32767"},
        // UTF-8 that GB18030 cannot read: the first pass's limit is the cause.
        LimitCase{"columns_then_fallback_fails", "€" + std::string(16'384, ','), "16384"}),
    [](const auto& param) { return std::string(param.param.label); });

// Reaching a limit is thus not final while another encoding remains to be tried, unlike in the
// Limits cases.
TEST_F(CsvToXlsx, LimitReachedInAWrongFirstEncodingIsRetriedAsGb18030) {
    // 20,000 GBK characters are 40,000 Latin-1 characters: too long for a cell in the first
    // pass, and they fit once the second pass reads them as GB18030.
    std::string text;
    for (int i = 0; i < 20'000; ++i) text += "张";
    source("wide.csv", gbk("a," + text + "\n"));
    options_.encoding = "latin1";
    ASSERT_TRUE(run().complete) << lastMessage();
    // Exactly one row is expected, so nothing from the abandoned first pass may remain in the
    // sheet.
    EXPECT_EQ(rowsOf("wide.xlsx"), (Rows{{"a", text}}));
}

// The counterpart of the "rows" case in Limits: 1,048,576 rows, exactly the maximum, must still be
// accepted. Together they pin the boundary from both sides.
TEST_F(CsvToXlsx, FullSheetFits) {
    source("full.csv", std::string(1'048'576, '\n'));
    EXPECT_TRUE(run().complete) << lastMessage();
}

}  // namespace
}  // namespace tabulon
