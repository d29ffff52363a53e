/*
 * Takes the sheet writer through construction, appended rows and save, then reads the workbook
 * back and looks at what is left in the folder. The fixture gives each test a temporary folder of
 * its own, and the parameterised suites derive from it to share that folder and its helpers.
 * Refusals are checked by the fields of the thrown error, and for titles and sheet limits also by
 * an empty folder. The last test calls the text length and escape functions directly, without a
 * workbook.
 */
#include "text_sheet_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../test_names.h"
#include "writer_cell_text.h"
#include "xlsx_cells.h"

namespace tabulon::workbook {
namespace {

namespace fs = std::filesystem;
using tabulon::testdoubles::readWorkbook;
using tabulon::testdoubles::Rows;

class SheetWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tabulon_wb_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        // The name of a parameterised test contains a slash, as in NoWorkbookIsStarted/colon, so
        // the path can be more than one level deep and needs create_directories.
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static void append(TextSheetWriter& writer, const std::vector<std::string>& row) {
        // The views borrow from row and are valid for this call only. They carry their length, so
        // a NUL inside a cell is not taken for its end.
        std::vector<std::string_view> cells(row.begin(), row.end());
        writer.appendRow(cells);
    }
    // Only the target may be left in the folder.
    std::vector<std::string> folderNames() const {
        // The order of directory entries is unspecified, so the result suits comparison with no
        // name or a single one, as the tests do.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        return names;
    }
    fs::path dir_;
};

// Every character that XML 1.0 forbids in a text and that a CSV field can hold: the control
// characters but tab, LF and CR, and the non-characters U+FFFE and U+FFFF.
std::string xmlForbiddenCharacters() {
    std::string text;
    // The loop starts at 1 and so leaves out NUL, which the tests cover with strings of explicit
    // length. It adds 28 characters: 31 control characters less tab, LF and CR.
    for (char c = 1; c < 0x20; ++c)
        if (c != '\t' && c != '\n' && c != '\r') text += c;
    return text + "\uFFFE\uFFFF";
}

TEST_F(SheetWriter, TextCellsComeBackExactly) {
    fs::path target = dir_ / "out.xlsx";
    // The first row looks like numbers and a formula but must stay text, and the empty second row
    // must come back as a row instead of vanishing. Literal _x0041_ must not be decoded to A.
    Rows rows = {{"a", "0123", "1e5", "=SUM(A1)"},
                 {},
                 {"", "中文", " lead space", "tab\tand\nbreak"},
                 {"ctrl\x01\x1F", "_x0041_", std::string("nul\0in", 6), "<&>\"'"},
                 {xmlForbiddenCharacters(), "a\uFFFEb", "\uFFFF", "\uFFFD kept"}};
    {
        // The inner scope destroys the writer before the folder is listed. The empty title stands
        // for the default name, checked below as Sheet1.
        TextSheetWriter writer(target, "");
        for (const auto& row : rows) append(writer, row);
        writer.save();
    }
    auto contents = readWorkbook(target);
    EXPECT_EQ(contents.sheetTitles, std::vector<std::string>{"Sheet1"});
    EXPECT_EQ(contents.rows, rows);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"out.xlsx"});
}

TEST_F(SheetWriter, FixedTitleAndReplacedTarget) {
    fs::path target = dir_ / "out.xlsx";
    // The temporary stream closes at the end of this statement, so the old file is complete on
    // disk before the writer starts.
    std::ofstream(target) << "old";
    TextSheetWriter writer(target, "报表 2024");
    append(writer, {"x"});
    writer.save();
    // The writer is still alive here, so save() itself must have completed the file without
    // waiting for the destructor.
    EXPECT_EQ(readWorkbook(target).sheetTitles, std::vector<std::string>{"报表 2024"});
}

struct TitleCase {
    const char* label;
    std::string title;
};

class RefusedTitles : public SheetWriter, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(RefusedTitles, NoWorkbookIsStarted) {
    try {
        // The constructor itself must throw: no row is appended and save() is not called.
        TextSheetWriter writer(dir_ / "t.xlsx", GetParam().title);
        FAIL() << "title accepted";
    } catch (const WorkbookSaveError& e) {
        EXPECT_NE(e.cause.find("sheet title refused"), std::string::npos) << e.what();
        EXPECT_NE(e.path.find("t.xlsx"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(folderNames().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTitles,
    ::testing::Values(TitleCase{"thirty_two_characters", std::string(32, 'x')},
                      TitleCase{"thirty_two_chinese",
                                [] {
                                    // std::string(32, c) can repeat only a single byte, so the
                                    // multi-byte character is appended in a loop. The title has 32
                                    // characters in 96 bytes.
                                    std::string s;
                                    for (int i = 0; i < 32; ++i) s += "表";
                                    return s;
                                }()},
                      TitleCase{"colon", "a:b"}, TitleCase{"backslash", "a\\b"},
                      TitleCase{"slash", "a/b"}, TitleCase{"question", "a?"},
                      TitleCase{"star", "a*"}, TitleCase{"brackets", "[a]"},
                      TitleCase{"apostrophe_first", "'a"}, TitleCase{"apostrophe_last", "a'"},
                      TitleCase{"tab", "a\tb"}, TitleCase{"noncharacter", "a\xEF\xBF\xBF"}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(SheetWriter, ThirtyOneCharactersAndInnerApostropheAreATitle) {
    std::string title = "表'";
    // Two characters and 29 more make 31. They take 91 bytes in UTF-8 and are accepted, while 32
    // ASCII bytes are refused, so the limit does not count bytes.
    for (int i = 0; i < 29; ++i) title += "表";
    fs::path target = dir_ / "ok.xlsx";
    TextSheetWriter writer(target, title);
    writer.save();
    EXPECT_EQ(readWorkbook(target).sheetTitles, std::vector<std::string>{title});
}

struct LimitCase {
    const char* label;
    // Number of empty rows appended before lastRow, so the offending row is number rows + 1.
    std::size_t rows;
    std::vector<std::string> lastRow;
    SheetLimitError::Limit limit;
    // Counted from 1: after two empty rows the row with too many columns is reported as 3.
    std::uint64_t row;
    // Counted from 1 when a single cell is at fault, as with 2 for the second cell; 0 when the
    // error concerns a whole row.
    std::size_t column;
};

class SheetLimits : public SheetWriter, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(SheetLimits, RefusedAndNothingSaved) {
    const LimitCase& c = GetParam();
    fs::path target = dir_ / "big.xlsx";
    try {
        TextSheetWriter writer(target, "");
        std::vector<std::string_view> none;
        // Rows without cells count towards the limit too. If one of these calls threw too early,
        // the row number compared below would give it away.
        for (std::size_t i = 0; i < c.rows; ++i) writer.appendRow(none);
        append(writer, c.lastRow);
        FAIL() << "no error";
    } catch (const SheetLimitError& e) {
        EXPECT_EQ(e.limit, c.limit);
        EXPECT_EQ(e.row, c.row);
        EXPECT_EQ(e.column, c.column);
    }
    // By now the exception has destroyed the unsaved writer, which must have taken its temporary
    // data with it.
    EXPECT_TRUE(folderNames().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SheetLimits,
    ::testing::Values(
        LimitCase{"rows", kMaxRows, {"x"}, SheetLimitError::Limit::Rows, kMaxRows + 1, 0},
        LimitCase{"columns", 2, std::vector<std::string>(kMaxColumns + 1, "c"),
                  SheetLimitError::Limit::Columns, 3, 0},
        LimitCase{"characters",
                  0,
                  {"ok", std::string(kMaxCellCharacters + 1, 'x')},
                  SheetLimitError::Limit::CellCharacters,
                  1,
                  2},
        LimitCase{"characters_beyond_bmp",
                  0,
                  {[] {
                      std::string s;
                      // An emoji takes two UTF-16 units. For a limit n, n / 2 + 1 of them make at
                      // least n + 1 units although they are only about half as many characters, so
                      // this case fails if characters are counted instead of units.
                      for (std::size_t i = 0; i < kMaxCellCharacters / 2 + 1; ++i)
                          s += "\U0001F600";
                      return s;
                  }()},
                  SheetLimitError::Limit::CellCharacters,
                  1,
                  1}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(SheetWriter, FullSizesAreAccepted) {
    fs::path target = dir_ / "edge.xlsx";
    TextSheetWriter writer(target, "");
    append(writer, std::vector<std::string>(kMaxColumns, "c"));
    std::string chinese;
    // Each of these characters takes three bytes in UTF-8 but one UTF-16 unit, so the cell is
    // exactly full by units and far beyond the limit by bytes.
    for (std::size_t i = 0; i < kMaxCellCharacters; ++i) chinese += "中";
    append(writer, {chinese});
    writer.save();
    auto rows = readWorkbook(target).rows;
    // Stops the test here when a row is missing, since the lines below index both rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), kMaxColumns);
    EXPECT_EQ(rows[1][0], chinese);
}

TEST_F(SheetWriter, UnsavedWorkbookLeavesNothing) {
    {
        TextSheetWriter writer(dir_ / "gone.xlsx", "");
        append(writer, {"x"});
    }
    EXPECT_TRUE(folderNames().empty());
}

struct SavedCase {
    const char* what;
    // A path built from a u8string is read as UTF-8 on every platform, while a narrow string would
    // go through the code page on Windows.
    std::u8string file;
    std::vector<std::string> row;  // empty: a sheet without cells
};

class SavedWorkbook : public SheetWriter, public ::testing::WithParamInterface<SavedCase> {};

// The saved workbook is the only file left in its folder: its temporary sheet data is gone at
// once (also for a sheet without cells), under the name asked for (also with Chinese letters in
// its name or its folder's on Windows).
TEST_P(SavedWorkbook, IsTheOnlyFileLeftUnderItsName) {
    const fs::path target = dir_ / GetParam().file;
    // Creates the extra folder that some cases have in their name; for the others the parent is
    // dir_, which exists already.
    fs::create_directories(target.parent_path());
    {
        TextSheetWriter writer(target, "");
        // An empty appended row would still be a row, so the case without cells must skip the call
        // altogether.
        if (!GetParam().row.empty()) append(writer, GetParam().row);
        writer.save();
    }
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(target.parent_path()))
        left.push_back(entry.path());
    // Whole paths are compared, so a file saved under a garbled name fails as surely as a leftover
    // one.
    EXPECT_EQ(left, std::vector<fs::path>{target});
    const Rows expected = GetParam().row.empty() ? Rows{} : Rows{GetParam().row};
    EXPECT_EQ(readWorkbook(target).rows, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedWorkbook,
    ::testing::Values(SavedCase{"no_cells", u8"empty.xlsx", {}},
                      SavedCase{"chinese_name", u8"订单.xlsx", {"1", "二"}},
                      SavedCase{"chinese_name_no_cells", u8"空表.xlsx", {}},
                      SavedCase{"chinese_folder", u8"存 档/订单.xlsx", {"1"}},
                      SavedCase{"folder_gbk_cannot_encode", u8"한글 ☃/x.xlsx", {"1"}}),
    NamedByWhat());

TEST_F(SheetWriter, SaveIntoMissingFolderFailsWithTheTarget) {
    try {
        // Construction, append and save share one try block: the test fixes which path the error
        // names, not which step raises it.
        TextSheetWriter writer(dir_ / "no" / "such" / "x.xlsx", "");
        append(writer, {"x"});
        writer.save();
        FAIL() << "no error";
    } catch (const WorkbookSaveError& e) {
        EXPECT_NE(e.path.find("x.xlsx"), std::string::npos) << e.what();
    }
}

TEST(CellText, Utf16LengthAndEscapes) {
    // One unit each for a and 中, and two for the emoji, which needs a surrogate pair.
    EXPECT_EQ(utf16Length("a中\U0001F600"), 4u);
    std::string buffer;
    EXPECT_EQ(escapeCellText("plain_x00_", buffer), "plain_x00_");
    // Text that already looks like an escape gets its first underscore escaped as _x005F_, so a
    // reader decodes it back to the literal _x0041_. A capital X or a non-hexadecimal digit makes
    // no escape, so those stay as they are.
    EXPECT_EQ(escapeCellText("_x0041_ _X0041_ _x004G_", buffer), "_x005F_x0041_ _X0041_ _x004G_");
    EXPECT_EQ(escapeCellText(std::string_view("a\0b", 3), buffer), "a_x0000_b");
    // U+FFFD is allowed in XML and stays, unlike its two neighbours U+FFFE and U+FFFF.
    EXPECT_EQ(escapeCellText("a\uFFFEb\uFFFF\uFFFD", buffer), "a_xFFFE_b_xFFFF_\uFFFD");
}

}  // namespace
}  // namespace tabulon::workbook
