// The whole-file check: a workbook whose parts, even those the converters never read, are
// damaged (a wrong CRC, a corrupt deflate stream, cut-off XML) is refused naming the part; a
// sound workbook passes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "../test_names.h"
#include "base/xlsx_error.h"
#include "workbook_check.h"
#include "workbook_fixture.h"

namespace tabulon::xlsx::testing {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line-end bytes unchanged on every platform; a translated byte would damage the
// archive in places the test did not intend.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, destroyed at the end of its statement, so the file is flushed and
// closed before the path goes back to a caller that will open it.
fs::path rewritten(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

const std::string kSheet = worksheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");

// A sound one-sheet workbook with one more part beside it, which no converter reads.
std::vector<Part> withExtraPart(const std::string& name, const std::string& text,
                                const std::string& sheet = kSheet) {
    std::vector<Part> parts = workbookParts(sheet);
    parts.push_back({name, text});
    return parts;
}

// 2,000 rows of numbers: large enough that the part is most of the archive.
std::string manyRows() {
    std::string rows;
    // The values jump about (7919, then 5831) instead of counting up, which leaves deflate less to
    // squeeze out and keeps the part large.
    for (int i = 1; i <= 2000; ++i)
        rows += "<row r=\"" + std::to_string(i) + "\"><c r=\"A" + std::to_string(i) + "\"><v>" +
                std::to_string(i * 7919 % 10007) + "</v></c></row>";
    return rows;
}

// Stored, not deflated, so that the marker can be found in the archive's bytes. Changing one
// letter keeps all lengths and offsets right and the XML well formed, so the recorded CRC is the
// only thing that no longer fits.
fs::path wrongCrc() {
    fs::path path = writeTempZip(withExtraPart("docProps/core.xml", "<core>MARK123</core>"),
                                 Compression::store);
    std::string bytes = readBytes(path);
    bytes[bytes.find("MARK123")] = 'W';
    return rewritten(path, bytes);
}

// The extra part is added last and outweighs the others, so the middle of the file lies in its
// compressed data. Inverting the 64 bytes there changes every one of them, whatever they were.
fs::path corruptDeflateStream() {
    fs::path path =
        writeTempZip(withExtraPart("customXml/item1.xml", "<data>" + manyRows() + "</data>"));
    std::string bytes = readBytes(path);
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
        bytes[i] = static_cast<char>(~bytes[i]);
    return rewritten(path, bytes);
}

// The text ends inside a closing tag, but the archive around it is intact and its CRC matches, so
// only reading the XML can reveal the damage.
fs::path cutOffXml() {
    return writeTempZip(withExtraPart("docProps/app.xml", "<Properties><Company>Acme</Comp"));
}

// Half of the text ends somewhere among the rows, so sheetData and worksheet are never closed. The
// zip entry itself is complete.
fs::path cutOffWorksheet() {
    std::string sheet = worksheet(manyRows());
    return writeTempZip(workbookParts(sheet.substr(0, sheet.size() / 2)));
}

// Two directory records for one entry's bytes.
fs::path overlappingEntries() {
    // The directory record of sheet2 is made to point at the local header of sheet1, with no
    // shift, so both records claim the same bytes.
    fs::path path = writeTempZip(withExtraPart("xl/worksheets/sheet2.xml", kSheet));
    return rewritten(path, pointRecordAt(readBytes(path), "xl/worksheets/sheet2.xml",
                                         "xl/worksheets/sheet1.xml", 0));
}

// The image part is binary, so the check passes this workbook only if it does not try to read each
// part as XML.
fs::path sound() {
    return writeTempZip(withExtraPart(
        "xl/media/image1.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(3000, '\x07')));
}

struct CheckCase {
    const char* what;
    // A function rather than a path, so the file is written while the test runs; the fixture takes
    // the file name from the current test.
    std::function<fs::path()> make;
    // More than one kind is listed where the damage may surface at different stages: inverted
    // deflate data can break the decoder, give wrong XML, or show only in the CRC.
    std::vector<ErrorKind> kinds;  // empty: accepted
    // Compared with the part named in the error; an empty string means that the error names none.
    // Accepted cases do not use it.
    const char* part;
};

class WorkbookCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(WorkbookCheck, RefusesWhatTheReaderRefusesNamingThePart) {
    const fs::path path = GetParam().make();
    try {
        verifyWorkbook(path);
        // Reached only when nothing was thrown, which is right just for the cases without kinds.
        EXPECT_TRUE(GetParam().kinds.empty()) << "a damaged workbook passed the check";
    } catch (const XlsxError& e) {
        // Fatal, so that a workbook refused by mistake reports the error's own text and skips the
        // comparisons meant for damaged ones.
        ASSERT_FALSE(GetParam().kinds.empty()) << e.what();
        EXPECT_NE(std::find(GetParam().kinds.begin(), GetParam().kinds.end(), e.kind()),
                  GetParam().kinds.end())
            << e.what();
        EXPECT_EQ(e.part(), GetParam().part) << e.what();
        EXPECT_EQ(e.file(), path.string());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkbookCheck,
    ::testing::Values(
        CheckCase{"a sound workbook with a binary part", sound, {}, ""},
        CheckCase{"macOS resource fork copies beside the parts",
                  [] {
                      // The name ends in .xml but the content is not XML, so the check has to pass
                      // over it. The length 6 is given because the data begins with a zero byte,
                      // which would otherwise end the string at once.
                      return writeTempZip(withExtraPart("__MACOSX/xl/._workbook.xml",
                                                        std::string("\0\5\26\7\0\2", 6)));
                  },
                  {},
                  ""},
        CheckCase{"a wrong CRC", wrongCrc, {ErrorKind::crc_mismatch}, "docProps/core.xml"},
        CheckCase{"a corrupt deflate stream",
                  corruptDeflateStream,
                  {ErrorKind::corrupt_archive, ErrorKind::crc_mismatch, ErrorKind::malformed_xml},
                  "customXml/item1.xml"},
        CheckCase{"cut off XML", cutOffXml, {ErrorKind::malformed_xml}, "docProps/app.xml"},
        CheckCase{"entries sharing bytes", overlappingEntries, {ErrorKind::corrupt_archive}, ""},
        CheckCase{"a cell beyond column XFD",
                  [] {
                      // XFD is column 16,384, the last one a sheet can have, so XFE1 is the first
                      // reference past it. The XML is well formed, which makes this an error of
                      // content.
                      return writeTempZip(
                          workbookParts(worksheet(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)")));
                  },
                  {ErrorKind::bad_content},
                  "xl/worksheets/sheet1.xml"},
        CheckCase{"a cut off worksheet",
                  cutOffWorksheet,
                  {ErrorKind::malformed_xml},
                  "xl/worksheets/sheet1.xml"}),
    NamedByWhat());

}  // namespace
}  // namespace tabulon::xlsx::testing
