// The XLSX-to-CSV run over small workbooks written on the fly: the CSV bytes of each value form
// and area, the sheet choice, the file names and every message of a run that ends early.

#include "xlsx_to_csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../test_names.h"
#include "cell_range.h"
#include "folder_in_the_way.h"
#include "line_end.h"
#include "path_text.h"
#include "run_common.h"
#include "xlsx_fixture.h"

namespace tabulon {
namespace {

using testdoubles::boolean;
using testdoubles::contents;
using testdoubles::directoryInTheWayCause;
using testdoubles::error;
using testdoubles::FixtureSheet;
using testdoubles::FixtureWorkbook;
using testdoubles::Folders;
using testdoubles::inlineText;
using testdoubles::num;
using testdoubles::RecordingHost;
using testdoubles::row;
using testdoubles::shared;

// Expected CSV text written with "\n" line ends, as the platform stores it.
std::string csvText(std::string_view lines) {
    // The replacement works on every line feed, so one inside a quoted field becomes the
    // platform's line end too: the field "two\nlines" is expected with the same line end within it
    // as after the record.
    std::string out;
    for (char c : lines) {
        if (c == '\n')
            out += csv::platformLineEnd();
        else
            out += c;
    }
    return out;
}

// Every file under `folder`, by its path relative to it, with its bytes.
// A relative path's UTF-8 text with "/" between its parts, on every platform.
std::string generic(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    // generic_u8string() gives char8_t text, which std::string does not take directly, so the
    // bytes are copied one by one and stay UTF-8.
    return std::string(text.begin(), text.end());
}

// Returns the regular files at any depth with their bytes. Folders are skipped, so an empty result
// means that no file is there, not that nothing is there. The map keeps its keys in byte order,
// which lets callers compare the names with a sorted list as it stands.
std::map<std::string, std::string> filesUnder(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[generic(entry.path().lexically_relative(folder))] = contents(entry.path());
    return files;
}

bool startsWith(const std::string& text, const std::string& start) {
    return text.starts_with(start);
}

// Sets just the two folders and the encoding; the cell selection, the sheet choice and the title
// switch keep the defaults of XlsxToCsvOptions. Tests change those on the returned copy before
// they start the run.
XlsxToCsvOptions optionsFor(const Folders& folders) {
    XlsxToCsvOptions options;
    options.sourceFolder = folders.source;
    options.saveFolder = folders.save;
    options.encoding = "utf-8";
    return options;
}

FixtureWorkbook oneSheet(const std::string& sheetData, std::vector<std::string> strings = {}) {
    // In order, the sheet has its title, its row XML, no recorded dimension and no chart flag. The
    // workbook follows with its shared strings, which shared() picks by index from 0, and false
    // for the 1904 date system.
    return {{{"Sheet1", sheetData, {}, false}}, std::move(strings), false};
}

// ---------------------------------------------------------------------------------------------
// One sheet, one area list: the file's bytes.

struct SheetCase {
    const char* what;
    FixtureWorkbook book;
    const char* cells;  // the cell-range entry; null for all used cells
    const char* csv;
};

// The fixture holds no state of its own. A case builds its folders, options and host inside the
// test body, so no row of the table can see files or messages of another.
class SheetToCsvText : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SheetToCsvText, WritesTheExpectedRecords) {
    const SheetCase& c = GetParam();
    Folders folders;
    testdoubles::writeWorkbook(folders.source / "book.xlsx", c.book);
    XlsxToCsvOptions options = optionsFor(folders);
    // Null alone means all used cells. Any other pointer switches to areas, even when the text it
    // points to is blank, so a blank entry reaches the range parser instead of falling back to the
    // used range.
    if (c.cells != nullptr) {
        options.cellSelection = CellSelection::Areas;
        options.cellRangeText = c.cells;
    }
    RecordingHost host;
    const RunOutcome outcome = runXlsxToCsv(options, host);
    // This comes before the checks on the output so that a run that ended early reports its box
    // and not just a missing CSV file. front() is evaluated only when the assertion fails, and
    // then the list has an element.
    ASSERT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(outcome.converted, 1);
    EXPECT_EQ(contents(folders.save / "book_Sheet1.csv"), csvText(c.csv));
}

// A 4 x 4 grid: row r, column c holds the number r * 10 + c (A1 is 11, D4 is 44).
FixtureWorkbook grid() {
    std::string data;
    for (int r = 1; r <= 4; ++r) {
        std::string cells;
        // The value tells where the cell came from, so a shifted or swapped area shows in the
        // output: C2 holds 2 * 10 + 3 = 23, while B3 holds 32.
        for (int c = 1; c <= 4; ++c) cells += num(cellName(r, c), std::to_string(r * 10 + c));
        data += row(r, cells);
    }
    return oneSheet(data);
}

// Values at B2 and C7..G7 and F2:G5, for areas that meet empty cells.
FixtureWorkbook scattered() {
    // Here the column number comes first, the other way round from grid(): E3 holds 53 and D7
    // holds 47. Rows 4 and 6 are absent and the values span columns B to G, so the area "2:3"
    // writes six fields for row 2, "22,,,,62,72", and row 4 of F2:G5 becomes a lone comma.
    return oneSheet(row(2, num("B2", "22") + num("F2", "62") + num("G2", "72")) +
                    row(3, num("E3", "53") + num("F3", "63") + num("G3", "73")) +
                    row(5, num("F5", "65") + num("G5", "75")) + row(7, num("D7", "47")));
}

// The third argument of num() picks the cell's style: 1 to 4 give dates and times, 5 to 7 elapsed
// time. Serial 44197.75 is 2021-01-01 plus three quarters of a day, so 18:00:00, and
// 44197.99999999 rounds up to the next midnight. Serial 60 is 1900-02-29, which Excel's 1900
// system counts although the calendar lacks it. Elapsed values are days: 1.0416666666666667 * 24
// is 25 hours, and 0.00001157 * 86400 is just under one second and rounds to 0:00:01.
const SheetCase kSheetCases[] = {
    // Value forms.
    {"integers keep their digits",
     oneSheet(row(1, num("A1", "42") + num("B1", "-7") + num("C1", "12345678901234567890"))),
     nullptr, "42,-7,12345678901234567890\n"},
    {"floats are shortest with a point or an exponent",
     oneSheet(row(1, num("A1", "2.5") + num("B1", "0.1") + num("C1", "1E-5") + num("D1", "1.5E16") +
                         num("E1", "100.0") + num("F1", "3.0000000000000004"))),
     nullptr, "2.5,0.1,1e-05,1.5e+16,100.0,3.0000000000000004\n"},
    {"dates times and date times",
     oneSheet(row(1, num("A1", "44197", 1) + num("B1", "44197.75", 2) + num("C1", "0.5", 3) +
                         num("D1", "45000", 4) + num("E1", "60", 1) +
                         num("F1", "44197.99999999", 2))),
     nullptr,
     "2021-01-01 00:00:00,2021-01-01 18:00:00,12:00:00,2023-03-15 00:00:00,"
     "1900-02-29 00:00:00,2021-01-02 00:00:00\n"},
    {"the 1904 date system",
     FixtureWorkbook{
         {{"Sheet1", row(1, num("A1", "1", 1) + num("B1", "2.5", 2)), {}, false}}, {}, true},
     nullptr, "1904-01-02 00:00:00,1904-01-03 12:00:00\n"},
    {"elapsed times are total hours minutes and seconds",
     oneSheet(row(1, num("A1", "1.0416666666666667", 5) + num("B1", "0.0625", 6) +
                         num("C1", "0", 7) + num("D1", "-0.0625", 5) + num("E1", "0.00001157", 7) +
                         num("F1", "0.5", 3))),
     nullptr, "25:00:00,1:30:00,0:00:00,-1:30:00,0:00:01,12:00:00\n"},
    {"elapsed times are the same in the 1904 date system",
     FixtureWorkbook{
         {{"Sheet1", row(1, num("A1", "1.0416666666666667", 5) + num("B1", "2.5", 6)), {}, false}},
         {},
         true},
     nullptr, "25:00:00,60:00:00\n"},
    {"logicals errors shared and inline strings",
     oneSheet(row(1, boolean("A1", true) + boolean("B1", false) + error("C1", "#DIV/0!") +
                         shared("D1", 0) + inlineText("E1", "行内")),
              {"共享"}),
     nullptr, "True,False,#DIV/0!,共享,行内\n"},
    {"a date cell written as ISO text",
     oneSheet(row(1, R"(<c r="A1" t="d"><v>2021-03-04T05:06:07</v></c>)")), nullptr,
     "2021-03-04 05:06:07\n"},
    {"date cells holding a time alone or rounding past the last day Excel shows",
     oneSheet(row(1, R"(<c r="A1" t="d"><v>23:44:51.894</v></c>)"
                     R"(<c r="B1" t="d"><v>9999-12-31T23:59:59.9999</v></c>)")),
     nullptr, "23:44:52,9999-12-31T23:59:59.9999\n"},
    {"a formula gives its stored value and nothing without one",
     oneSheet(row(1, R"(<c r="A1"><f>1+1</f><v>2</v></c><c r="B1"><f>B9</f></c>)") +
              row(2, num("B2", "1"))),
     nullptr, "2,\n,1\n"},

    // The dialect.
    {"quotes only around commas quotes and line feeds",
     oneSheet(row(1, inlineText("A1", "a,b") + inlineText("B1", "say \"hi\"") +
                         inlineText("C1", "two\nlines") + inlineText("D1", "plain"))),
     nullptr, "\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",plain\n"},
    {"a lone empty field is two quotes and empty fields are commas",
     oneSheet(row(1, num("A1", "1")) + row(3, num("C3", "3"))), nullptr, "1,,\n,,\n,,3\n"},
    {"a one-column area with an empty cell",
     oneSheet(row(1, num("A1", "1")) + row(3, num("A3", "3"))), "A", "1\n\"\"\n3\n"},

    // The used range is the bounding box of the values, whatever the recorded dimension says.
    {"a stale recorded dimension loses nothing",
     FixtureWorkbook{
         {{"Sheet1", row(1, num("A1", "1")) + row(3, num("C3", "3")), "A1", false}}, {}, false},
     nullptr, "1,,\n,,\n,,3\n"},
    {"an absurd recorded dimension writes no empty fields",
     FixtureWorkbook{
         {{"Sheet1", row(2, num("B2", "1") + num("C2", "2")), "A1:XFD1048576", false}}, {}, false},
     nullptr, "1,2\n"},
    {"cells that hold empty text are not used",
     oneSheet(row(1, inlineText("A1", "") + num("B1", "1")) + row(2, inlineText("C2", ""))),
     nullptr, "1\n"},
    {"rows without r attributes and cells out of place",
     oneSheet(R"(<row><c><v>1</v></c><c><v>2</v></c></row><row><c r="B2"><v>3</v></c></row>)"),
     nullptr, "1,2\n,3\n"},
    {"rows out of order", oneSheet(row(2, num("A2", "2")) + row(1, num("A1", "1"))), nullptr,
     "1\n2\n"},
    {"areas over rows out of order", oneSheet(row(2, num("A2", "2")) + row(1, num("A1", "1"))),
     "A1:A2,A2,A", "1\n2\n2\n1\n2\n"},
    {"a sheet without values gives an empty file", oneSheet(""), nullptr, ""},

    // Cell-range expressions.
    {"one cell", grid(), "B2", "22\n"},
    {"a block", grid(), "A1:D4", "11,12,13,14\n21,22,23,24\n31,32,33,34\n41,42,43,44\n"},
    {"whole columns over the used rows", grid(), "C:D", "13,14\n23,24\n33,34\n43,44\n"},
    {"one whole column", grid(), "C", "13\n23\n33\n43\n"},
    {"whole rows over the used columns", scattered(), "2:3", "22,,,,62,72\n,,,53,63,73\n"},
    {"areas in entry order in one file", scattered(), "E3,D7,F2:G5",
     "53\n47\n62,72\n63,73\n,\n65,75\n"},
    {"lower case letters and spaces", grid(), "  b2 : c3 ", "22,23\n32,33\n"},
    {"full-width colon and comma", grid(), "A1：B1，D4", "11,12\n44\n"},
    {"a dollar sign before the row digits", grid(), "A$1:B$2", "11,12\n21,22\n"},
    {"three pieces read as the first cell", grid(), "A1:C3:E5", "11\n"},
    {"an area named twice is written twice", grid(), "A1,A1", "11\n11\n"},
    {"full-width digits name rows", grid(), "４:４", "41,42,43,44\n"},
    {"reversed bounds name the same area", grid(), "D4:C3,D:C,4:3",
     "33,34\n43,44\n13,14\n23,24\n33,34\n43,44\n31,32,33,34\n41,42,43,44\n"},
    {"cells beyond the stored ones are empty", grid(), "D4:E5", "44,\n,\n"},
    {"whole columns of a sheet without values give nothing", oneSheet(""), "C:E", ""},
};

// Each row of the table becomes a test of its own, so one wrong value form does not hide the
// result of the others. GoogleTest needs the generated names to be unique within the suite, so two
// rows must not share a name.
INSTANTIATE_TEST_SUITE_P(Table, SheetToCsvText, ::testing::ValuesIn(kSheetCases), NamedByWhat());

// ---------------------------------------------------------------------------------------------
// Runs that end early: the box, and what stays on disk.

struct FailureCase {
    const char* what;
    FixtureWorkbook book;
    const char* cells;     // null for all used cells
    const char* encoding;  // the typed encoding
    const char* box;       // the whole box text, or its start when `startsWith`
    // Set where the box goes on with the workbook's path. That path depends on the folders of the
    // running test, so it cannot stand in the table, and the comparison stops at the label before
    // it.
    bool startsWith;
};

class RunEndsEarly : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RunEndsEarly, ShowsOneBoxAndLeavesNoFileBehind) {
    const FailureCase& c = GetParam();
    Folders folders;
    testdoubles::writeWorkbook(folders.source / "book.xlsx", c.book);
    // A second workbook, after the first in list order, is never reached.
    testdoubles::writeWorkbook(folders.source / "later.xlsx", oneSheet(row(1, num("A1", "1"))));
    XlsxToCsvOptions options = optionsFor(folders);
    options.encoding = c.encoding;
    // As in the table of sheets, null keeps the default selection. The row "an empty entry" passes
    // a pointer to blank text instead and expects the range to be refused.
    if (c.cells != nullptr) {
        options.cellSelection = CellSelection::Areas;
        options.cellRangeText = c.cells;
    }
    RecordingHost host;
    EXPECT_FALSE(runXlsxToCsv(options, host).complete);
    // The exact count matters as much as the text: a second box would mean that the run went on
    // after the first failure. It is an assertion because the lines below index the list.
    ASSERT_EQ(host.messages.size(), 1u);
    // RecordingHost stores a box as its title, a bar and its text, so the expected value is put
    // together in the same form.
    const std::string expected = std::string(kErrTitle) + "|" + c.box;
    if (c.startsWith)
        EXPECT_TRUE(startsWith(host.messages[0], expected)) << host.messages[0];
    else
        EXPECT_EQ(host.messages[0], expected);
    // The status line keeps the path of the workbook at which the run ended.
    ASSERT_FALSE(host.statuses.empty());
    // Since this is the last status, it also shows that the run did not move on to later.xlsx.
    EXPECT_EQ(host.statuses.back(), files::utf8FromPath(folders.source / "book.xlsx"));
    // Neither the CSV file in work nor its temporary remains: a whole file or none.
    EXPECT_TRUE(filesUnder(folders.save).empty());
}

FixtureWorkbook twoRowsThenEmoji() {
    // The first two rows can be encoded in gbk, so the failure comes after good records. In B3 the
    // plain "x" stands before the emoji, which means that a box naming the emoji has found the
    // character at fault and not merely the first one of the field.
    return oneSheet(row(1, inlineText("A1", "甲")) + row(2, num("A2", "2")) +
                    row(3, num("A3", "3") + inlineText("B3", "x😀")));
}

// Rows enough for several batches to reach the writer, then XML that breaks off inside a row.
FixtureWorkbook damagedAfterManyRows() {
    std::string data;
    // These rows are well formed, so the parser has no reason to stop before row 5001, whose end
    // tag is absent. Fewer rows could all sit in one batch, and the test would no longer cover a
    // failure after some output was written.
    for (int r = 1; r <= 5000; ++r) data += row(r, num("A" + std::to_string(r), "1"));
    return oneSheet(data + "<row r=\"5001\"><c r=\"A5001\"><v>1</v></c>");
}

// Area entries fail in three ways. Text of no known form, such as "A1:C" or "0:2", gives
// kCellRangeWrong. Text shaped like a cell reference that names no cell gives kCellReferenceWrong:
// "A0" has no such row, and "XFE1" lies one column past XFD, the last one. Whole columns that are
// out of range give a box that repeats the letters, so "A:ZZZ" names ZZZ. The placeholder encoding
// fails with a text that says gbk, because that is the encoding it is read as.
const FailureCase kFailureCases[] = {
    {"an area of no known form", oneSheet(row(1, num("A1", "1"))), "A1:C", "utf-8", kCellRangeWrong,
     false},
    {"a mixed area", oneSheet(row(1, num("A1", "1"))), "A1,A:3", "utf-8", kCellRangeWrong, false},
    {"a dollar sign first", oneSheet(row(1, num("A1", "1"))), "$A$1:C3", "utf-8", kCellRangeWrong,
     false},
    {"an empty entry", oneSheet(row(1, num("A1", "1"))), "", "utf-8", kCellRangeWrong, false},
    {"a trailing comma", oneSheet(row(1, num("A1", "1"))), "A1,", "utf-8", kCellRangeWrong, false},
    {"whole row 0", oneSheet(row(1, num("A1", "1"))), "0:2", "utf-8", kCellRangeWrong, false},
    {"a reference the reader refuses", oneSheet(row(1, num("A1", "1"))), "A1B2:C3", "utf-8",
     kCellReferenceWrong, false},
    {"row 0 in a reference", oneSheet(row(1, num("A1", "1"))), "A0:B2", "utf-8",
     kCellReferenceWrong, false},
    {"four column letters", oneSheet(row(1, num("A1", "1"))), "ABCD", "utf-8",
     "单元格区域的列字母无法换算为列号：ABCD\n工作簿：", true},
    {"a column after XFD in a reference", oneSheet(row(1, num("A1", "1"))), "XFE1", "utf-8",
     kCellReferenceWrong, false},
    {"whole columns after XFD", oneSheet(row(1, num("A1", "1"))), "A:ZZZ", "utf-8",
     "单元格区域的列字母无法换算为列号：ZZZ\n工作簿：", true},
    {"an encoding the encoder does not know", oneSheet(row(1, num("A1", "1"))), nullptr,
     "no-such-encoding", kXlsxToCsvSaveFailed, false},
    {"a character outside gbk", twoRowsThenEmoji(), nullptr, "gbk",
     "单元格中有输出编码gbk无法表示的字符\n工作簿：", true},
    {"a character outside gbk through the placeholder", twoRowsThenEmoji(), nullptr, "字符编码",
     "单元格中有输出编码gbk无法表示的字符\n工作簿：", true},
    {"a sheet damaged after many rows", damagedAfterManyRows(), nullptr, "utf-8",
     "工作簿已损坏，无法读取\n工作簿：", true},
};

INSTANTIATE_TEST_SUITE_P(Table, RunEndsEarly, ::testing::ValuesIn(kFailureCases), NamedByWhat());

// A plain test may share the name of the parameterised suite, since the rows of the table run
// under the prefix "Table/". It looks at the later lines of the box, which the table leaves out
// because the workbook's path stands before them.
TEST(RunEndsEarly, AnUnrepresentableCharacterIsNamedWithItsCellAndSheet) {
    Folders folders;
    testdoubles::writeWorkbook(folders.source / "book.xlsx", twoRowsThenEmoji());
    XlsxToCsvOptions options = optionsFor(folders);
    options.encoding = "gb2312";
    RecordingHost host;
    runXlsxToCsv(options, host);
    ASSERT_EQ(host.messages.size(), 1u);
    const std::string& box = host.messages[0];
    // The parts are searched for one by one, so the test fixes what the box must hold but not the
    // order of its lines.
    EXPECT_NE(box.find("工作簿：" + files::utf8FromPath(folders.source / "book.xlsx")),
              std::string::npos)
        << box;
    EXPECT_NE(box.find("工作表：Sheet1"), std::string::npos) << box;
    EXPECT_NE(box.find("单元格：B3"), std::string::npos) << box;
    EXPECT_NE(box.find("字符：😀 (U+1F600)"), std::string::npos) << box;
    // A new run can start at once and reports the same.
    RecordingHost again;
    runXlsxToCsv(options, again);
    // The second run uses the same options and folders, and whole boxes are compared. A temporary
    // file, a lock or a half-finished state left by the first run would show up here as a
    // different message.
    EXPECT_EQ(again.messages, host.messages);
}

TEST(RunEndsEarly, AFailureDeepInALargeSheetLeavesNoFileBehind) {
    // Many batches of rows pass between the reading and the writing thread before the failure.
    std::string data;
    // The loop stops at row 29999, and each cell holds its own row number. Row 30000 is then the
    // first that gbk cannot encode, which is why the box has to name A30000.
    for (int r = 1; r < 30000; ++r) data += row(r, num("A" + std::to_string(r), std::to_string(r)));
    // One more row follows the failing one, so the reading side may still have data to hand over
    // when the writing side gives up. The run has to end in that state as well, without waiting
    // forever for the other thread.
    data += row(30000, inlineText("A30000", "😀")) + row(30001, num("A30001", "1"));
    Folders folders;
    testdoubles::writeWorkbook(folders.source / "book.xlsx", oneSheet(data));
    XlsxToCsvOptions options = optionsFor(folders);
    options.encoding = "gbk";
    RecordingHost host;
    EXPECT_FALSE(runXlsxToCsv(options, host).complete);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("单元格：A30000"), std::string::npos) << host.messages[0];
    EXPECT_TRUE(filesUnder(folders.save).empty());
}

TEST(RunEndsEarly, AFileThatIsNoWorkbookIsNamedWithTheCause) {
    Folders folders;
    // The junk file lies one level down, so the test also shows that the search enters subfolders
    // and that the box gives the full path, not just the file name.
    std::filesystem::create_directories(folders.source / "sub");
    {
        // The inner block closes the stream before the run starts. Without it the text could still
        // sit in the stream's buffer, and the run would meet an empty file.
        std::ofstream junk(folders.source / "sub" / "junk.xlsx", std::ios::binary);
        junk << "this is not a zip archive";
    }
    RecordingHost host;
    EXPECT_FALSE(runXlsxToCsv(optionsFor(folders), host).complete);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(
        startsWith(host.messages[0], std::string(kErrTitle) + "|文件不是xlsx工作簿\n工作簿：" +
                                         files::utf8FromPath(folders.source / "sub" / "junk.xlsx")))
        << host.messages[0];
}

TEST(RunEndsEarly, ADamagedSheetIsNamedWithItsWorkbookAndSheet) {
    Folders folders;
    // A worksheet cut off in the middle of its data: an error, never a quiet end of the rows.
    FixtureWorkbook book = oneSheet(row(1, num("A1", "1")) + "<row r=\"2\"><c r=\"A2\"><v>2");
    // The cut falls inside a value of row 2, after row 1 has been read in full. Taking the end of
    // the data for the end of the sheet would give a CSV file with one record and a complete run.
    testdoubles::writeWorkbook(folders.source / "book.xlsx", book);
    RecordingHost host;
    EXPECT_FALSE(runXlsxToCsv(optionsFor(folders), host).complete);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(
        startsWith(host.messages[0], std::string(kErrTitle) + "|工作簿已损坏，无法读取\n工作簿："))
        << host.messages[0];
    // The sheet's line comes after the workbook's path, so it is searched for apart from the fixed
    // start of the box.
    EXPECT_NE(host.messages[0].find("工作表：Sheet1"), std::string::npos) << host.messages[0];
}

TEST(RunEndsEarly, AnOutputThatCannotBeCreatedEndsTheRunWithItsBox) {
    const FixtureWorkbook book = oneSheet(row(1, num("A1", "1")));
    {
        // A folder stands where the CSV file would go: the file cannot take its name.
        Folders folders;
        testdoubles::writeWorkbook(folders.source / "book.xlsx", book);
        // The name must match what the run builds from workbook and sheet, "book" + "_" + "Sheet1"
        // + ".csv"; with another name nothing would be in the way and the run would complete.
        std::filesystem::create_directories(folders.save / "book_Sheet1.csv");
        RecordingHost host;
        EXPECT_FALSE(runXlsxToCsv(optionsFor(folders), host).complete);
        // Comparing the whole list checks the number of boxes and the text at once. The second
        // line is the system's own cause, which differs between platforms and so comes from
        // directoryInTheWayCause().
        EXPECT_EQ(host.messages,
                  std::vector<std::string>{std::string(kErrTitle) + "|" + kXlsxToCsvSaveFailed +
                                           "\n" + directoryInTheWayCause()});
        // The folder in the way is still there but does not count, because filesUnder() lists
        // regular files. An empty result therefore means that no temporary file was left beside
        // it.
        EXPECT_TRUE(filesUnder(folders.save).empty());
    }
    {
        // A file stands where the mirrored folder would go: the folder cannot be created.
        Folders folders;
        std::filesystem::create_directories(folders.source / "sub");
        testdoubles::writeWorkbook(folders.source / "sub" / "book.xlsx", book);
        // The unnamed stream is destroyed at the end of this statement, so the file is closed and
        // on disk before the run tries to create a folder of the same name.
        std::ofstream(folders.save / "sub") << "in the way";
        RecordingHost host;
        EXPECT_FALSE(runXlsxToCsv(optionsFor(folders), host).complete);
        ASSERT_EQ(host.messages.size(), 1u);
        // The words after the cause label come from the system, so the comparison ends at the
        // label.
        EXPECT_TRUE(startsWith(host.messages[0],
                               std::string(kErrTitle) + "|保存文件夹无法创建\n文件夹：" +
                                   files::utf8FromPath(folders.save / "sub") + "\n原因："))
            << host.messages[0];
    }
}

// ---------------------------------------------------------------------------------------------
// The run: folders, sheet choice, file names.

TEST(XlsxToCsvRun, RefusesMissingFoldersAndTheDotFolder) {
    Folders folders;
    struct Case {
        std::filesystem::path source, save;
        std::string box;
    };
    // Each case spoils one folder and leaves the other usable, so the box shows which check
    // refused it. The folder "." exists wherever the test runs; it is refused for what it is and
    // not because it is missing.
    const Case cases[] = {
        {folders.root / "none", folders.save, kSourceFolderMissing},
        {".", folders.save, kSourceFolderMissing},
        {folders.source, folders.root / "none", kSaveFolderMissing},
        {folders.source, ".", kSaveFolderMissing},
    };
    for (const Case& c : cases) {
        XlsxToCsvOptions options = optionsFor(folders);
        options.sourceFolder = c.source;
        options.saveFolder = c.save;
        RecordingHost host;
        EXPECT_FALSE(runXlsxToCsv(options, host).complete);
        EXPECT_EQ(host.messages, std::vector<std::string>{std::string(kErrTitle) + "|" + c.box});
        // Workbook paths and the end message both go through the status line, so an empty list
        // shows that the run was refused before it reached a workbook.
        EXPECT_TRUE(host.statuses.empty());
    }
}

TEST(XlsxToCsvRun, AFolderWithoutWorkbooksEndsWithTheEndMessage) {
    Folders folders;
    RecordingHost host;
    const RunOutcome outcome = runXlsxToCsv(optionsFor(folders), host);
    // Finding nothing to convert counts as a completed run with 0 files, not as a failure, so the
    // host gets the end message and no box.
    EXPECT_TRUE(outcome.complete);
    ASSERT_EQ(host.statuses.size(), 1u);
    // The elapsed time follows and changes from run to run, so the comparison stops before it.
    EXPECT_TRUE(startsWith(host.statuses[0], "成功转换0个文件，耗时")) << host.statuses[0];
    EXPECT_TRUE(host.messages.empty());
}

// A workbook of sheets "one", a chart sheet "chart", "two", each worksheet holding its title.
FixtureWorkbook threeSheets() {
    // The chart sheet stands between the two worksheets on purpose: a count that included it would
    // take "chart" for sheet number 2, while the tests expect "two words".
    return {{{"one", row(1, inlineText("A1", "one")), {}, false},
             {"chart", "", {}, true},
             {"two words", row(1, inlineText("A1", "two words")), {}, false}},
            {},
            false};
}

struct ChoiceCase {
    const char* what;
    SheetMode mode;
    const char* number;
    const char* name;
    // The names must be in byte order, because they are compared with the keys of the map from
    // filesUnder() without sorting.
    std::vector<std::string> files;
};

class SheetChoiceRun : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(SheetChoiceRun, WritesTheChosenSheets) {
    const ChoiceCase& c = GetParam();
    Folders folders;
    testdoubles::writeWorkbook(folders.source / "b.xlsx", threeSheets());
    XlsxToCsvOptions options = optionsFor(folders);
    options.sheetName = c.name;
    // The choice is handed over as a callable, since the run asks for it again for each workbook.
    // Capturing by reference is fine here because the parameter outlives the run, which ends
    // before this test body does.
    options.sheetChoice = [&c] { return SheetChoice{c.mode, c.number}; };
    RecordingHost host;
    EXPECT_TRUE(runXlsxToCsv(options, host).complete) << host.messages.front();
    std::vector<std::string> written;
    for (const auto& [name, content] : filesUnder(folders.save)) written.push_back(name);
    EXPECT_EQ(written, c.files);
}

// Numbers count worksheets alone, so 3 is already beyond the two in the workbook. A number past
// the end and a name without an exact match both fall back to all worksheets; case and trailing
// spaces count in the match. A chart sheet asked for by name is found, but has no cells and gives
// an empty file. "a:b" would be refused in name mode and passes here because the mode is All.
const ChoiceCase kChoiceCases[] = {
    {"all worksheets", SheetMode::All, "1", "", {"b_one.csv", "b_two words.csv"}},
    {"the second worksheet", SheetMode::ByNumber, "2", "", {"b_two words.csv"}},
    {"a number beyond the count", SheetMode::ByNumber, "3", "", {"b_one.csv", "b_two words.csv"}},
    {"a name with a space", SheetMode::ByName, "1", "two words", {"b_two words.csv"}},
    {"a name with a trailing space matches nothing",
     SheetMode::ByName,
     "1",
     "one ",
     {"b_one.csv", "b_two words.csv"}},
    {"a name in another case matches nothing",
     SheetMode::ByName,
     "1",
     "ONE",
     {"b_one.csv", "b_two words.csv"}},
    {"a chart sheet by name gives an empty file", SheetMode::ByName, "1", "chart", {"b_chart.csv"}},
    {"the name is not checked in the other modes",
     SheetMode::All,
     "1",
     "a:b",
     {"b_one.csv", "b_two words.csv"}},
};

INSTANTIATE_TEST_SUITE_P(Table, SheetChoiceRun, ::testing::ValuesIn(kChoiceCases), NamedByWhat());

TEST(XlsxToCsvRun, RefusesASheetNumberThatIsNoWholeNumberAboveZero) {
    for (const char* typed : {"abc", "0", "-1", "1.5"}) {
        Folders folders;
        testdoubles::writeWorkbook(folders.source / "b.xlsx", threeSheets());
        XlsxToCsvOptions options = optionsFor(folders);
        options.sheetChoice = [typed] { return SheetChoice{SheetMode::ByNumber, typed}; };
        RecordingHost host;
        EXPECT_FALSE(runXlsxToCsv(options, host).complete);
        ASSERT_EQ(host.messages.size(), 1u) << typed;
        // The box repeats the typed text and then names a workbook, because the number is checked
        // for the workbook in hand. The sheet name, by contrast, is checked once before the first
        // workbook, and its box names none.
        EXPECT_TRUE(startsWith(
            host.messages[0],
            std::string(kErrTitle) + "|指定的Sheet序号不是大于0的整数：" + typed + "\n工作簿："))
            << host.messages[0];
        EXPECT_TRUE(filesUnder(folders.save).empty()) << typed;
    }
}

TEST(XlsxToCsvRun, RefusesAnIllegalSheetNameInNameModeBeforeAnyWork) {
    Folders folders;
    testdoubles::writeWorkbook(folders.source / "b.xlsx", threeSheets());
    XlsxToCsvOptions options = optionsFor(folders);
    options.sheetName = "a/b";
    options.sheetChoice = [] { return SheetChoice{SheetMode::ByName, "1"}; };
    RecordingHost host;
    EXPECT_FALSE(runXlsxToCsv(options, host).complete);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{std::string(kErrTitle) + "|" + kSheetNameIllegal});
    EXPECT_TRUE(host.statuses.empty());
    EXPECT_TRUE(filesUnder(folders.save).empty());
}

TEST(XlsxToCsvRun, TheSheetChoiceIsReadAgainForEveryWorkbook) {
    Folders folders;
    testdoubles::writeWorkbook(folders.source / "a.xlsx", threeSheets());
    testdoubles::writeWorkbook(folders.source / "b.xlsx", threeSheets());
    XlsxToCsvOptions options = optionsFor(folders);
    int reads = 0;
    // Read once for the sheet-name check, then once per workbook: the second workbook sees the
    // panel changed to the second sheet.
    options.sheetChoice = [&reads] {
        ++reads;
        // The first two calls, for the name check and for a.xlsx, return the default choice, which
        // converts all worksheets. The third call serves b.xlsx and asks for sheet 2, so b_one.csv
        // must be missing from the result.
        return reads <= 2 ? SheetChoice{} : SheetChoice{SheetMode::ByNumber, "2"};
    };
    RecordingHost host;
    EXPECT_TRUE(runXlsxToCsv(options, host).complete);
    std::vector<std::string> written;
    for (const auto& [name, content] : filesUnder(folders.save)) written.push_back(name);
    EXPECT_EQ(written,
              (std::vector<std::string>{"a_one.csv", "a_two words.csv", "b_two words.csv"}));
    // One read for the name check plus one for each of two workbooks makes three. An additional
    // read anywhere in the run would move the change forward to a.xlsx, so the callable above has
    // to be adapted together with the run.
    EXPECT_EQ(reads, 3);
}

TEST(XlsxToCsvRun, NamesFilesAfterWorkbookAndSheetInMirroredFolders) {
    Folders folders;
    const FixtureWorkbook book = oneSheet(row(1, num("A1", "1")));
    std::filesystem::create_directories(folders.source / "sub" / "deeper");
    testdoubles::writeWorkbook(folders.source / "report.xlsx", book);
    testdoubles::writeWorkbook(folders.source / "a.xlsx.xlsx", book);
    // File names are matched without regard to case, but the ending is taken off only in lower
    // case, so this workbook becomes "B.XLSX_Sheet1.csv". In "a.xlsx.xlsx" both endings go, which
    // gives "a_Sheet1.csv".
    testdoubles::writeWorkbook(folders.source / "B.XLSX", book);
    testdoubles::writeWorkbook(folders.source / "sub" / "deeper" / files::pathFromUtf8("报表.xlsx"),
                               book);
    // The source folder's text again inside the tree: only the leading text is the save folder.
    const std::filesystem::path inner = folders.source / folders.source.relative_path();
    // relative_path() drops the root, so the source path can be appended to itself: a source of
    // /t/source gives /t/source/t/source. Replacing the source text at each place it occurs, and
    // not just at the start, would send inner.xlsx to a wrong folder.
    std::filesystem::create_directories(inner);
    testdoubles::writeWorkbook(inner / "inner.xlsx", book);
    RecordingHost host;
    const RunOutcome outcome = runXlsxToCsv(optionsFor(folders), host);
    EXPECT_TRUE(outcome.complete) << host.messages.front();
    EXPECT_EQ(outcome.converted, 5);
    const std::string rel = folders.source.relative_path().generic_string() + "/";
    std::vector<std::string> written;
    for (const auto& [name, content] : filesUnder(folders.save)) written.push_back(name);
    std::vector<std::string> expected = {"B.XLSX_Sheet1.csv", "a_Sheet1.csv", "report_Sheet1.csv",
                                         rel + "inner_Sheet1.csv", "sub/deeper/报表_Sheet1.csv"};
    // Where the inner workbook's name sorts depends on the path of the test folder, so the order
    // cannot be written down beforehand. Both sides use the byte order of std::string.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
    EXPECT_TRUE(startsWith(host.statuses.back(), "成功转换5个文件，耗时")) << host.statuses.back();
}

TEST(XlsxToCsvRun, WithoutSheetTitlesEveryChosenSheetKeepsItsOwnFile) {
    Folders folders;
    testdoubles::writeWorkbook(folders.source / "b.xlsx", threeSheets());
    XlsxToCsvOptions options = optionsFor(folders);
    // Without titles the two worksheets would both be named b.csv and the second would replace the
    // first. The first keeps the plain name and the next gets "_2"; the chart sheet between them
    // does not use up a number. The contents show which sheet went where.
    options.withSheetTitle = false;
    RecordingHost host;
    EXPECT_TRUE(runXlsxToCsv(options, host).complete);
    EXPECT_EQ(filesUnder(folders.save),
              (std::map<std::string, std::string>{{"b.csv", csvText("one\n")},
                                                  {"b_2.csv", csvText("two words\n")}}));
}

TEST(XlsxToCsvRun, SheetTitlesNeverLeaveTheSaveFolder) {
    Folders folders;
    // Titles as a damaged or hand-made workbook may hold them; Excel itself refuses most.
    const FixtureWorkbook book{{{"../up", row(1, num("A1", "1")), {}, false},
                                {"a\\b:c*d?e\"f<g>h|i", row(1, num("A1", "2")), {}, false},
                                {"..", row(1, num("A1", "3")), {}, false},
                                {".", row(1, num("A1", "4")), {}, false},
                                {"tab\there", row(1, num("A1", "5")), {}, false}},
                               {},
                               false};
    testdoubles::writeWorkbook(folders.source / "b.xlsx", book);
    RecordingHost host;
    EXPECT_TRUE(runXlsxToCsv(optionsFor(folders), host).complete) << host.messages.front();
    // Each character that a file name cannot hold becomes one underscore, so "../up" turns into
    // ".._up" and stays a single name. A title made of dots alone has its dots replaced as well:
    // ".." gives two underscores after the separating one, hence "b___.csv", and "." gives
    // "b__.csv".
    EXPECT_EQ(filesUnder(folders.save),
              (std::map<std::string, std::string>{{"b_.._up.csv", csvText("1\n")},
                                                  {"b_a_b_c_d_e_f_g_h_i.csv", csvText("2\n")},
                                                  {"b___.csv", csvText("3\n")},
                                                  {"b__.csv", csvText("4\n")},
                                                  {"b_tab_here.csv", csvText("5\n")}}));
    // Counting from the common root also catches a file that slipped out of the save folder, for
    // example one that "../up" placed beside it.
    EXPECT_EQ(filesUnder(folders.root).size(), 6u);  // the five and the source workbook
}

TEST(XlsxToCsvRun, EncodesEachFileStrictlyWithItsOwnMark) {
    struct Case {
        const char* typed;
        std::string bytes;
    };
    // The expected bytes are written as escapes, so they do not depend on how this source file is
    // encoded. The placeholder, gb18030 and gb2312 agree on this character, and the spaces around
    // "utf-8" must be trimmed before the encoder sees the name.
    const Case cases[] = {
        {"utf-8-sig", "\xef\xbb\xbf\xe4\xb8\xad,1\n"},
        {"  utf-8  ", "\xe4\xb8\xad,1\n"},
        {"字符编码", "\xd6\xd0,1\n"},
        {"gb18030", "\xd6\xd0,1\n"},
        {"gb2312", "\xd6\xd0,1\n"},
    };
    for (const Case& c : cases) {
        Folders folders;
        // Two sheets with the same content must give two identical files. An encoder carried over
        // from the first file to the second would put the mark at the start of the first one only.
        const FixtureWorkbook book{
            {{"s1", row(1, inlineText("A1", "中") + num("B1", "1")), {}, false},
             {"s2", row(1, inlineText("A1", "中") + num("B1", "1")), {}, false}},
            {},
            false};
        testdoubles::writeWorkbook(folders.source / "b.xlsx", book);
        XlsxToCsvOptions options = optionsFor(folders);
        options.encoding = c.typed;
        RecordingHost host;
        EXPECT_TRUE(runXlsxToCsv(options, host).complete) << c.typed;
        EXPECT_EQ(contents(folders.save / "b_s1.csv"), csvText(c.bytes)) << c.typed;
        EXPECT_EQ(contents(folders.save / "b_s2.csv"), csvText(c.bytes)) << c.typed;
    }
}

TEST(XlsxToCsvRun, EmptyUtf8SigFileStartsWithTheMarkToo) {
    for (const char* cells : {"", "C:E"}) {
        Folders folders;
        testdoubles::writeWorkbook(folders.source / "b.xlsx", oneSheet(""));
        XlsxToCsvOptions options = optionsFor(folders);
        options.encoding = "utf-8-sig";
        // In this test blank text stands for all used cells, so it leaves the default selection
        // alone; "C:E" covers the path through the areas.
        if (*cells != '\0') {
            options.cellSelection = CellSelection::Areas;
            options.cellRangeText = cells;
        }
        RecordingHost host;
        EXPECT_TRUE(runXlsxToCsv(options, host).complete) << cells;
        // The file must consist of the mark alone. A mark written together with the first record
        // would never appear here, since a sheet without values has no record.
        EXPECT_EQ(contents(folders.save / "b_Sheet1.csv"), "\xEF\xBB\xBF") << cells;
    }
}

TEST(OutputEncodingName, TrimsAndReadsThePlaceholderAsGbk) {
    // Trimming comes before the comparison with the placeholder, or the spaces around it would
    // keep it from being recognised. Other names pass through as typed apart from the trimming, so
    // the capitals of "GB18030" are kept.
    EXPECT_EQ(outputEncodingName(" 字符编码 "), "gbk");
    EXPECT_EQ(outputEncodingName("\tutf-8-sig "), "utf-8-sig");
    EXPECT_EQ(outputEncodingName("GB18030"), "GB18030");
}

}  // namespace
}  // namespace tabulon
