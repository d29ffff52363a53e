// Workbook structure (sheets through relationships) and the typed failures of opening and reading.
#include <gtest/gtest.h>
#include <zip.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <fstream>
#include <iterator>
#include <ostream>

#include "package/zip_archive.h"
#include "path_text.h"
#include "workbook_fixture.h"

namespace tabulon::xlsx::testing {
namespace {

// Ends in a slash; the kind of relationship, such as "worksheet", is appended to it.
const std::string rel_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string one_cell = worksheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");

// Builds a workbook whose parts can be found only by following relationships. The names differ in
// case from the entries ("/XL/Book.xml" for xl/book.xml), the relationship namespace has the
// prefix "rel" instead of the usual "r", and the ids are plain letters. The given prefix goes in
// front of the first sheet's target alone; the third sheet always climbs out of xl and back in
// with "../xl/".
std::vector<Part> threeSheetParts(const std::string& rels_targets_prefix, bool date1904) {
    const std::string pkg =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    // Targets resolve against the folder of the workbook part: with an empty prefix,
    // Sheets\First.XML becomes xl/Sheets/First.XML and has to match the entry xl/sheets/first.xml.
    return {
        {"_rels/.rels", pkg + R"(<Relationship Id="r" Type=")" + rel_type +
                            R"(officeDocument" Target="/XL/Book.xml"/></Relationships>)"},
        {"xl/book.xml",
         std::string(
             R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)") +
             (date1904 ? R"(<workbookPr date1904="1"/>)" : "") +
             R"(<sheets><sheet name="Data" sheetId="1" rel:id="a"/><sheet name="Chart 1" sheetId="2" rel:id="b"/><sheet name=" Hidden" sheetId="3" state="hidden" rel:id="c"/></sheets></workbook>)"},
        {"xl/_rels/book.xml.rels",
         pkg + R"(<Relationship Id="a" Type=")" + rel_type + R"(worksheet" Target=")" +
             rels_targets_prefix + R"(Sheets\First.XML"/><Relationship Id="b" Type=")" + rel_type +
             R"(chartsheet" Target="chartsheets/sheet1.xml"/><Relationship Id="c" Type=")" +
             rel_type + R"(worksheet" Target="../xl/sheets/other.xml"/></Relationships>)"},
        {"xl/sheets/first.xml", one_cell},
        {"xl/chartsheets/sheet1.xml",
         R"(<chartsheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"/>)"},
        {"xl/sheets/other.xml", worksheet(R"(<row r="2"><c r="B2"><v>2</v></c></row>)")},
    };
}

class TargetForms : public ::testing::TestWithParam<std::string> {};

TEST_P(TargetForms, SheetsFoundThroughRelationshipsInWorkbookOrder) {
    Workbook book(writeTempZip(threeSheetParts(GetParam(), true)));
    ASSERT_EQ(book.sheets().size(), 3u);
    EXPECT_EQ(book.sheets()[0].title, "Data");
    EXPECT_EQ(book.sheets()[0].kind, SheetKind::worksheet);
    EXPECT_FALSE(book.sheets()[0].hidden);
    EXPECT_EQ(book.sheets()[1].kind, SheetKind::chartsheet);
    EXPECT_EQ(book.sheets()[2].kind, SheetKind::worksheet);
    EXPECT_TRUE(book.sheets()[2].hidden);
    EXPECT_EQ(book.dateSystem(), DateSystem::Excel1904);
    // The search gives the sheet's index and compares titles exactly: neither the leading space
    // nor the letter case is forgiven.
    EXPECT_EQ(book.findSheet(" Hidden"), 2u);
    EXPECT_EQ(book.findSheet("Hidden"), std::nullopt);
    EXPECT_EQ(book.findSheet("data"), std::nullopt);
    EXPECT_EQ(render(book, 0, Area::usedRange()), "start:1-1\n1:#1\n");
    // A chart sheet keeps its place in the list and reads as a sheet without cells, not as an
    // error.
    EXPECT_EQ(render(book, 1, Area::usedRange()), "start:0-0\n");
    // The area is row 1, columns 1 to 2. An area asked for is delivered even where the sheet has
    // nothing: one row with two empty cells, the bar between them.
    EXPECT_EQ(render(book, 1, Area::of({{1, 1}, {1, 2}})), "start:1-2\n1:|\n");
    EXPECT_EQ(render(book, 2, Area::usedRange()), "start:2-2\n2:#2\n");
}

// Relative, absolute, and relative with backslashes and other letter case.
INSTANTIATE_TEST_SUITE_P(Targets, TargetForms, ::testing::Values("", "/xl/", "./"));

TEST(Workbook, DefaultDateSystemIs1900) {
    Workbook book(writeTempZip(workbookParts(one_cell)));
    EXPECT_EQ(book.dateSystem(), DateSystem::Excel1900);
}

// Names the file after the running test, so a second call in the same test replaces the first
// file. Not for use in a TEST_P, whose name has a slash in it ("Name/0") and would point into a
// folder that may not exist.
std::filesystem::path writeFile(const std::string& bytes) {
    const auto path =
        std::filesystem::path(::testing::TempDir()) /
        (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".xlsx");
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Reads to the end of the stream, which the empty braces stand for; a file that cannot be opened
// gives an empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs f and gives the kind of the XlsxError it throws; other exceptions pass through and fail the
// test.
ErrorKind errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const XlsxError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no XlsxError";
    // Only there to return something: the failure is already recorded, so a test that expects
    // bad_content does not pass by this value.
    return ErrorKind::bad_content;
}

// Covers opening and reading together, so the error may come from either. Asking for each sheet's
// used range makes the reader go through its data. Tests that care about the stage open the
// Workbook themselves, outside the part that may throw.
ErrorKind openAndRead(const std::filesystem::path& path) {
    return errorOf([&] {
        Workbook book(path);
        for (std::size_t i = 0; i < book.sheets().size(); ++i) book.usedRange(i);
    });
}

#ifndef _WIN32
// A FIFO under a workbook's name cannot be opened, at once: a plain open would wait for a writer.
TEST(Failures, AFifoCannotBeOpenedAndDoesNotBlock) {
    const std::filesystem::path fifo =
        std::filesystem::temp_directory_path() / ("archive-fifo-" + std::to_string(getpid()));
    // mkfifo fails when the name exists, so a leftover from a process with the same number has to
    // go first.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(openAndRead(fifo), ErrorKind::cannot_open);
    std::filesystem::remove(fifo);
}
#endif

// A compound file counts as an encrypted workbook when it holds the name "EncryptionInfo" in
// UTF-16. The next test has the same signature without that name and expects another kind of
// error.
TEST(Failures, EncryptedWorkbookIsPasswordProtected) {
    std::string ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // The length is given because the literal is full of zero bytes, at which it would otherwise
    // end: 14 letters of two bytes make 28.
    ole += std::string(600, '\0') + std::string("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);
    EXPECT_EQ(openAndRead(writeFile(ole)), ErrorKind::password_protected);
}

TEST(Failures, OtherCompoundFileIsNotAWorkbook) {
    EXPECT_EQ(openAndRead(writeFile(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) +
                                    std::string(600, 'x'))),
              ErrorKind::not_a_workbook);
}

TEST(Failures, TextFileIsNotAWorkbook) {
    EXPECT_EQ(openAndRead(writeFile("a,b,c\n1,2,3\n")), ErrorKind::not_a_workbook);
}

TEST(Failures, ZipWithoutWorkbookPartIsNotAWorkbook) {
    EXPECT_EQ(
        openAndRead(writeTempZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                  {"content.xml", "<office:document-content/>"}})),
        ErrorKind::not_a_workbook);
}

// Unlike the zip in the test before, this one has an officeDocument relationship and the part it
// leads to; that part's root element is a presentation.
TEST(Failures, PackageOfAnotherOfficeKindIsNotAWorkbook) {
    EXPECT_EQ(
        openAndRead(writeTempZip({
            {"_rels/.rels",
             R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Id="rId1" Target="ppt/presentation.xml" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"/>)"
             R"(</Relationships>)"},
            {"ppt/presentation.xml",
             R"(<p:presentation xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"/>)"},
        })),
        ErrorKind::not_a_workbook);
}

TEST(Failures, MissingFileCannotBeOpened) {
    EXPECT_EQ(openAndRead("/nonexistent/folder/book.xlsx"), ErrorKind::cannot_open);
}

TEST(Failures, CorruptedStoredDataFailsTheCrcCheck) {
    // A small sheet, and one large enough to be inflated on the read-ahead thread.
    for (const int filler_rows : {0, 120'000}) {
        std::string rows = R"(<row r="1"><c r="A1"><v>123456</v></c></row>)";
        // Starts at 2 because row 1 is already there; with 0 filler rows the loop adds nothing.
        for (int i = 2; i <= filler_rows; ++i)
            rows += "<row r=\"" + std::to_string(i) + "\"><c r=\"B" + std::to_string(i) +
                    "\"><v>7</v></c></row>";
        // Stored, not deflated, so that the cell's digits can be found and changed in the file's
        // raw bytes.
        const auto path = writeTempZip(workbookParts(worksheet(rows)), Compression::store);
        std::string bytes = readFile(path);
        const auto at = bytes.find("123456");
        ASSERT_NE(at, std::string::npos);
        // 923456 is as good a number as 123456 and the XML stays well-formed, so nothing but the
        // checksum can tell the difference.
        bytes[at] = '9';
        EXPECT_EQ(openAndRead(writeFile(bytes)), ErrorKind::crc_mismatch) << filler_rows;
    }
}

// The varied numbers keep the deflated sheet large enough for the damage to land in it.
TEST(Failures, CorruptedDeflateDataIsReported) {
    std::string big;
    for (int i = 1; i <= 2000; ++i)
        big += "<row r=\"" + std::to_string(i) + "\"><c r=\"A" + std::to_string(i) + "\"><v>" +
               std::to_string(i * 7919) + "</v></c></row>";
    auto parts = workbookParts(worksheet(big));
    const auto path = writeTempZip(parts);
    std::string bytes = readFile(path);
    // The sheet is the largest entry; damage the middle of the file.
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
        bytes[i] = static_cast<char>(~bytes[i]);
    const ErrorKind kind = openAndRead(writeFile(bytes));
    // Which error comes first depends on where the flipped bytes lead: the inflater may reject the
    // stream, or it may yield other text, which then fails in the XML scanner or at the checksum.
    EXPECT_TRUE(kind == ErrorKind::corrupt_archive || kind == ErrorKind::crc_mismatch ||
                kind == ErrorKind::malformed_xml)
        << static_cast<int>(kind);
}

TEST(Failures, MissingSheetPartNamesThePart) {
    auto parts = workbookParts(one_cell);
    // Relies on workbookParts putting the worksheet last. The relationship to it stays, so the
    // sheet is still listed but leads nowhere.
    parts.pop_back();  // the worksheet
    try {
        Workbook book(writeTempZip(parts));
        book.usedRange(0);
        FAIL();
    } catch (const XlsxError& e) {
        // The error has to say where to look: the part, the sheet's title and the file, with the
        // title also in the message itself.
        EXPECT_EQ(e.kind(), ErrorKind::missing_part);
        EXPECT_EQ(e.part(), "xl/worksheets/sheet1.xml");
        EXPECT_EQ(e.sheet(), "Sheet1");
        EXPECT_NE(e.file().find(".xlsx"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Sheet1"), std::string::npos);
    }
}

TEST(Failures, TruncatedSheetXmlIsAnErrorNotTheEnd) {
    const std::string whole = worksheet(
        R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c></row>)");
    // The first cut takes one byte, long after the last cell has been read. Reading must still go
    // on to the end of the root element before it reports a range.
    for (std::size_t cut : {whole.size() - 1, whole.size() - 14, whole.size() / 2}) {
        try {
            Workbook book(writeTempZip(workbookParts(whole.substr(0, cut))));
            book.usedRange(0);
            ADD_FAILURE() << "accepted a sheet cut at " << cut;
        } catch (const XlsxError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::malformed_xml) << cut;
            EXPECT_NE(e.cause().find("byte"), std::string::npos);
        }
    }
}

// The table holds one string, so 0 is the only valid index and 5 lies past its end. The workbook
// is opened outside errorOf: the error belongs to reading the sheet.
TEST(Failures, SharedStringIndexOutOfRangeIsBadContent) {
    Workbook book(writeTempZip(workbookParts(
        worksheet(R"(<row r="1"><c r="A1" t="s"><v>5</v></c></row>)"),
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>a</t></si></sst>)")));
    EXPECT_EQ(errorOf([&] { book.usedRange(0); }), ErrorKind::bad_content);
}

// A sheet whose relationship leads to a part that is no worksheet is a damaged workbook naming
// the sheet, never a sheet without values.
class SheetPartOfAnotherKind : public ::testing::TestWithParam<std::string> {};

// Each target leads to a part that exists, so this is not the missing_part case. The workbook
// opens, and the error comes when the sheet is read.
TEST_P(SheetPartOfAnotherKind, IsBadContentNamingTheSheet) {
    auto parts = workbookParts(
        one_cell,
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>a</t></si></sst>)");
    // Relies on workbookParts putting the workbook's relationships third; replace would throw if
    // the target's text were not found in it.
    auto& rels = parts[2].text;
    rels.replace(rels.find("worksheets/sheet1.xml"), std::string("worksheets/sheet1.xml").size(),
                 GetParam());
    Workbook book(writeTempZip(parts));
    try {
        book.usedRange(0);
        ADD_FAILURE() << "read " << GetParam() << " as a sheet";
    } catch (const XlsxError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::bad_content);
        EXPECT_EQ(e.sheet(), "Sheet1");
        EXPECT_NE(e.cause().find("not a worksheet"), std::string::npos) << e.cause();
    }
}

// Targets without a leading slash start from xl, so "workbook.xml" leads the sheet to the workbook
// part itself; "/_rels/.rels" starts from the root of the package.
INSTANTIATE_TEST_SUITE_P(Targets, SheetPartOfAnotherKind,
                         ::testing::Values("workbook.xml", "_rels/workbook.xml.rels",
                                           "/_rels/.rels", "sharedStrings.xml"));

TEST(Workbook, DialogSheetReadsAsAWorksheet) {
    auto parts = workbookParts(
        R"(<dialogsheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData></dialogsheet>)");
    Workbook book(writeTempZip(parts));
    EXPECT_EQ(render(book, 0, Area::usedRange()), "start:1-1\n1:#1\n");
}

// All the cells claim A1, so no column number ever grows too large; the number of cells in the row
// has to be limited as well. The loop writes one more than kMaxReferenceColumn.
TEST(Failures, RowOfEndlesslyRepeatedCellsIsRefusedNotHeld) {
    std::string cells;
    for (std::uint32_t i = 0; i <= kMaxReferenceColumn; ++i) cells += R"(<c r="A1"><v>1</v></c>)";
    Workbook book(writeTempZip(workbookParts(worksheet("<row r=\"1\">" + cells + "</row>"))));
    EXPECT_EQ(errorOf([&] { book.usedRange(0); }), ErrorKind::bad_content);
}

struct BeyondTheSheet {
    const char* what;
    std::string sheet_data;
    std::string named;  // in the cause
};

// GoogleTest finds this by argument type and prints the case's name in its messages instead of the
// bytes of the struct.
void PrintTo(const BeyondTheSheet& c, std::ostream* out) { *out << c.what; }

class CellsBeyondTheSheet : public ::testing::TestWithParam<BeyondTheSheet> {};

// The cause has to contain the text in named, so that the offending place can be found in the
// sheet.
TEST_P(CellsBeyondTheSheet, AreRefusedAsDamagedNamingTheCell) {
    Workbook book(writeTempZip(workbookParts(worksheet(GetParam().sheet_data))));
    try {
        book.usedRange(0);
        ADD_FAILURE() << "read a cell beyond the sheet";
    } catch (const XlsxError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::bad_content);
        EXPECT_NE(e.cause().find(GetParam().named), std::string::npos) << e.cause();
    }
}

// A cell without a reference takes the column after the one before it, so count cells fill columns
// 1 to count.
std::string cellsWithoutReferences(int count) {
    std::string cells;
    for (int i = 0; i < count; ++i) cells += "<c><v>1</v></c>";
    return cells;
}

// XFD is column 16,384 and 1,048,576 the last row; the cases go past them by reference, by row
// number and by counting, where 16,385 cells are one too many. The cell zzz3 has no value and is
// refused all the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellsBeyondTheSheet,
    ::testing::Values(
        BeyondTheSheet{"ColumnAfterXfd",
                       R"(<row r="1"><c r="A1"><v>1</v></c><c r="XFE1"><v>2</v></c></row>)",
                       "XFE1"},
        BeyondTheSheet{"LastReferenceColumn", R"(<row r="3"><c r="zzz3"/></row>)", "zzz3"},
        BeyondTheSheet{"RowAfterTheLast", R"(<row><c r="A1048577"><v>1</v></c></row>)", "A1048577"},
        BeyondTheSheet{"RowNumberAfterTheLast", R"(<row r="1048577"><c><v>1</v></c></row>)",
                       "1048577"},
        BeyondTheSheet{"CellAfterXfdWithoutReferences",
                       "<row r=\"1\">" + cellsWithoutReferences(16385) + "</row>", "XFD"}),
    [](const auto& test) { return std::string(test.param.what); });

// The limits themselves are allowed. Two cells in opposite corners give a used range over the
// whole sheet, rows first and then columns, both counted from 1.
TEST(Workbook, ACellInXfdAndTheLastRowIsRead) {
    Workbook book(writeTempZip(workbookParts(worksheet(
        R"(<row r="1"><c r="XFD1"><v>1</v></c></row><row r="1048576"><c r="A1048576"><v>2</v></c></row>)"))));
    EXPECT_EQ(book.usedRange(0), (CellRect{{1, 1048576}, {1, 16384}}));
}

// Relabels one entry's compression method in both of its headers, leaving its bytes as they
// are: an archive whose method this build's libzip may not even know how to write.
void relabelMethod(const std::filesystem::path& path, const std::string& entry,
                   std::uint16_t method) {
    std::string bytes;
    {
        // The inner block closes the file before it is opened again for writing.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Header {
        std::string signature;
        std::size_t name_at, method_at;
    };
    int relabelled = 0;
    // In the zip format a local header has its method at byte 8 and its name at byte 30; a central
    // directory header has them at 10 and 46.
    for (const Header& header : {Header{"PK\x03\x04", 30, 8}, Header{"PK\x01\x02", 46, 10}}) {
        for (std::size_t at = bytes.find(header.signature); at != std::string::npos;
             at = bytes.find(header.signature, at + 1)) {
            // Passes over other entries and signatures that turn up by chance in the data. Only
            // the length of entry is compared, so a longer name with the same start would match
            // too and push the count beyond 2.
            if (bytes.compare(at + header.name_at, entry.size(), entry) != 0) continue;
            // Zip numbers are little-endian, low byte first: bzip2, method 12, becomes 0C 00.
            bytes[at + header.method_at] = static_cast<char>(method & 0xFF);
            bytes[at + header.method_at + 1] = static_cast<char>(method >> 8);
            ++relabelled;
        }
    }
    // Leaves this function but not the test that called it, which goes on with the file unchanged
    // and the failure recorded.
    ASSERT_EQ(relabelled, 2) << "the entry's local and central headers";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The entry's data is still what writeTempZip wrote, so the refusal has to rest on the method in
// the headers. Opening succeeds; the error comes with the first read of the sheet.
TEST(Failures, UnsupportedCompressionIsNamed) {
    const auto path = writeTempZip(workbookParts(one_cell));
    relabelMethod(path, "xl/worksheets/sheet1.xml", ZIP_CM_BZIP2);
    Workbook book(path);
    try {
        book.usedRange(0);
        ADD_FAILURE() << "read an entry of an unsupported method";
    } catch (const XlsxError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::unsupported_compression);
        EXPECT_NE(e.cause().find("bzip2"), std::string::npos) << e.cause();
    }
}

TEST(Failures, EncryptedZipEntriesArePasswordProtected) {
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1)) GTEST_SKIP() << "libzip without AES";
    const auto path = writeTempZip(workbookParts(one_cell));
    zip_t* archive = zip_open(tabulon::files::utf8FromPath(path).c_str(), 0, nullptr);
    ASSERT_NE(archive, nullptr);
    zip_file_set_encryption(
        archive, static_cast<zip_uint64_t>(zip_name_locate(archive, "xl/worksheets/sheet1.xml", 0)),
        ZIP_EM_AES_256, "secret");
    // libzip writes the changes when the archive is closed, so the workbook must not be opened
    // before this.
    ASSERT_EQ(zip_close(archive), 0);
    Workbook book(path);
    // Only the sheet's entry is encrypted: the workbook opens without a password, and the error
    // waits until the sheet is read.
    EXPECT_EQ(errorOf([&] { book.usedRange(0); }), ErrorKind::password_protected);
}

// Refused for that reason (no entity expansion), by the scanner and by expat for the small parts.
TEST(Failures, DoctypeIsRefused) {
    const std::string doctype = R"(<!DOCTYPE x [<!ENTITY a "aaaa">]>)";
    // A document type declaration belongs between the XML declaration and the root element, so
    // whatever stands before "<worksheet" is replaced by a new start.
    auto in_sheet = workbookParts(R"(<?xml version="1.0"?>)" + doctype +
                                  one_cell.substr(one_cell.find("<worksheet")));
    auto in_workbook_part = workbookParts(one_cell);
    // The workbook part is the second in workbookParts; the declaration goes right behind its
    // "?>".
    in_workbook_part[1].text.insert(in_workbook_part[1].text.find("?>") + 2, doctype);
    for (const auto& parts : {in_sheet, in_workbook_part}) {
        try {
            Workbook book(writeTempZip(parts));
            // Reached by the sheet's case if opening does not look into sheets. Both steps stand
            // in the try block, and both cases must give the same kind and cause.
            book.usedRange(0);
            ADD_FAILURE() << "accepted a DTD";
        } catch (const XlsxError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::malformed_xml);
            EXPECT_NE(e.cause().find("document type declaration"), std::string::npos) << e.what();
        }
    }
}

class OverlappingEntries : public ::testing::TestWithParam<std::uint32_t> {};

// The constructor alone has to throw; no sheet is asked for. The cause names the two entries in a
// fixed order, sheet1 before sheet2, though sheet2's record is the one that was changed.
TEST_P(OverlappingEntries, RefuseThePackageAsDamagedNamingBothBeforeAnySheetIsRead) {
    auto parts = workbookParts(one_cell);
    parts.push_back({"xl/worksheets/sheet2.xml", one_cell});
    const std::string bytes = readFile(writeTempZip(parts, Compression::store));
    // The parameter is in the name so that the two cases do not write to the same file.
    const auto path = std::filesystem::path(::testing::TempDir()) /
                      ("overlapping_" + std::to_string(GetParam()) + ".xlsx");
    std::ofstream(path, std::ios::binary)
        << pointRecordAt(bytes, "xl/worksheets/sheet2.xml", "xl/worksheets/sheet1.xml", GetParam());
    try {
        Workbook book(path);
        ADD_FAILURE() << "opened a package whose entries share bytes";
    } catch (const XlsxError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::corrupt_archive);
        EXPECT_NE(e.cause().find("\"xl/worksheets/sheet1.xml\" and \"xl/worksheets/sheet2.xml\""),
                  std::string::npos)
            << e.cause();
    }
}

// The same local header, and one inside the other entry's header and data.
INSTANTIATE_TEST_SUITE_P(Shapes, OverlappingEntries, ::testing::Values(0u, 40u));

// Up to 65,535 entries the end record counts them; beyond, its Zip64 record does.
class ManyEntries : public ::testing::TestWithParam<int> {};

// Empty entries have no data, but each has a local header of its own, so no two share bytes and
// the overlap check must let them all pass.
TEST_P(ManyEntries, EachWithBytesOfItsOwnAreNoDamage) {
    std::vector<Part> parts;
    for (int i = 0; i < GetParam(); ++i) parts.push_back({"f" + std::to_string(i), ""});
    const ZipArchive archive(writeTempZip(parts, Compression::store));
    EXPECT_EQ(archive.entryCount(), static_cast<std::uint64_t>(GetParam()));
}

// 65,535 is the largest count a 16-bit field can hold. Cut to 16 bits, 70,000 would come out as
// 4,464.
INSTANTIATE_TEST_SUITE_P(Counts, ManyEntries, ::testing::Values(65535, 70000));

}  // namespace
}  // namespace tabulon::xlsx::testing
