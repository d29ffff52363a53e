// A sheet scanned in pieces on several threads gives exactly the rows, offsets and failure
// of one scanner, wherever the pieces are cut: between rows, in comments and CDATA that hold
// "<row", before rows without numbers, after many pieces of a damaged sheet.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/memory_source.h"
#include "sheet/parallel_sheet_scanner.h"
#include "workbook_fixture.h"

namespace tabulon::xlsx::testing {
namespace {

constexpr const char* main_ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Which r attributes the rows carry: on the row and its first cell, on the first cell only, or on
// neither. Without them a position follows from what came before, which a scanner starting at a
// later piece has not seen.
enum class Numbers { rows_and_cells, cells, none };

// n rows of a number, a shared string, an inline string and a text with an escape and a line
// break, from row first on (the values count from first also where the rows have no numbers).
std::string rows(int first, int n, Numbers numbers = Numbers::rows_and_cells) {
    std::string out;
    for (int r = first; r < first + n; ++r) {
        const std::string row = std::to_string(r);
        // Only the first cell ever gets a reference; the other three are placed by their order in
        // the row.
        const std::string a = numbers == Numbers::none ? "" : " r=\"A" + row + "\"";
        out +=
            numbers == Numbers::rows_and_cells ? "<row r=\"" + row + "\">" : std::string("<row>");
        out += "<c" + a + "><v>" + row + ".5</v></c>";
        // The index cycles through 0, 1 and 2, so the table of shared strings must hold at least
        // three entries, as the one in the test does.
        out += "<c t=\"s\"><v>" + std::to_string(r % 3) + "</v></c>";
        out += "<c t=\"inlineStr\"><is><t>i&amp;" + row + "</t></is></c>";
        // The raw line break inside the value must come out the same when a piece or a read ends
        // near it.
        out += "<c t=\"str\"><v>a\r\nb" + row + "</v></c></row>\n";
    }
    return out;
}

// A worksheet with more elements after its <sheetData>.
std::string withAfterSheetData(const std::string& sheet_data, const std::string& after) {
    // worksheet() closes both the sheet data and the root, so the addition goes in just before the
    // root's end tag, counted back from the end of the text.
    std::string xml = worksheet(sheet_data);
    const std::string root_end = "</worksheet>";
    return xml.insert(xml.size() - root_end.size(), after);
}

// Rows handed out before a failure stay in rows, so a damaged sheet must give the same good rows
// first and then the same message.
struct Outcome {
    std::string rows;
    std::string failure;
};

// The scanner is opened inside the try, so a failure while it is being built is recorded just like
// one from nextRow.
Outcome readAll(const std::function<std::unique_ptr<SheetRows>()>& open) {
    Outcome outcome;
    try {
        const auto scanner = open();
        // One row object serves all calls of nextRow, so cells left over from the row before would
        // show up in the text.
        ScannedRow row;
        while (scanner->nextRow(row)) {
            // The offset is compared along with the number, so a scanner that starts in the middle
            // of the part must still count from the start of the part.
            outcome.rows += std::to_string(row.number) + "@" + std::to_string(row.offset) + ":";
            for (const auto& entry : row.cells)
                outcome.rows += std::to_string(entry.col) + "=" + renderCell(entry.cell) + ";";
            outcome.rows += "\n";
        }
    } catch (const std::exception& e) {
        outcome.failure = e.what();
    }
    return outcome;
}

struct SheetCase {
    const char* name;
    std::string xml;
};

// The parameters are the sheet, the piece size in bytes and the number of threads, in that order;
// the test and the name function take them by index.
class PiecesOfASheet
    : public ::testing::TestWithParam<std::tuple<SheetCase, std::size_t, std::size_t>> {};

TEST_P(PiecesOfASheet, GiveWhatOneScannerGives) {
    // Named variables: clang before 16 lets no lambda capture a structured binding.
    const SheetCase& sheet = std::get<0>(GetParam());
    const std::size_t piece_size = std::get<1>(GetParam());
    const std::size_t threads = std::get<2>(GetParam());
    // Three strings for the indexes 0 to 2: one plain, one with a comma, and one made of two runs.
    // MissingSharedString asks for index 7, which lies outside them.
    const std::string table = std::string("<sst xmlns=\"") + main_ns +
                              "\"><si><t>s0</t></si><si><t>s,1</t></si>" +
                              "<si><r><t>s</t></r><r><t>2</t></r></si></sst>";
    MemorySource stringsSource(table);
    const SharedStrings strings = SharedStrings::parse(stringsSource, 100);
    const Styles styles;
    const std::string& xml = sheet.xml;
    // The single scanner sets the expected result, read from a source without the small read size
    // used below.
    const Outcome one = readAll([&] {
        return std::make_unique<WorksheetScanner>(std::make_unique<MemorySource>(xml), strings,
                                                  styles);
    });
    // The scanner is given a way to open the sheet, and each call returns a separate source over
    // the same text.
    const Outcome pieces = readAll([&] {
        return std::make_unique<ParallelSheetScanner>(
            // Small reads, so that a "<row" is also cut between two of them.
            [&] { return std::make_unique<MemorySource>(xml, 7); }, strings, styles, threads,
            piece_size);
    });
    EXPECT_EQ(pieces.failure, one.failure);
    EXPECT_EQ(pieces.rows, one.rows);
    // Two empty results would also be equal, so each sheet, damaged ones included, must start with
    // at least one good row.
    EXPECT_FALSE(one.rows.empty());
}

// The runs of 300 filler characters are longer than pieces of 64 and 200 bytes, so cuts come close
// to the misleading "<row" or fall inside the comment, CDATA or element around it. In the
// namespace case, row 3 is bound to another namespace and row 4 to none, so only their tag names
// look like rows. Row 1048576 is the last a sheet can have, so the unnumbered row after it has no
// valid number. CutOff keeps about two thirds of the text.
const SheetCase sheet_cases[] = {
    {"RowsBetweenPieces", worksheet(rows(1, 60), R"(<dimension ref="A1:D60"/>)")},
    {"RowsWithoutNumbers", worksheet(rows(1, 20) + rows(21, 30, Numbers::none) + rows(80, 10) +
                                     rows(90, 10, Numbers::none))},
    {"CellNumbersOnly", worksheet(rows(3, 40, Numbers::cells) + rows(900, 10, Numbers::none) +
                                  rows(2000, 20, Numbers::cells))},
    {"RowInAComment", worksheet(rows(1, 20) + "<!-- <row r=\"5\"><c r=\"A5\"><v>9</v></c></row> " +
                                std::string(300, 'x') + " <row r=\"6\"> -->" + rows(21, 20))},
    {"RowInCdata",
     worksheet(rows(1, 20) + "<row r=\"21\"><c t=\"inlineStr\"><is><t><![CDATA[x <row r=\"1\"> " +
               std::string(300, 'y') + " <row>]]></t></is></c></row>" + rows(22, 20))},
    {"RowInANestedElement", worksheet(rows(1, 20) + "<ext><row r=\"3\"/>" + std::string(300, ' ') +
                                      "<row/></ext>" + rows(21, 20))},
    {"PrefixedNamespaceAndRowBindings",
     std::string("<x:worksheet xmlns:x=\"") + main_ns + "\"><x:sheetData>" +
         "<x:row r=\"1\"><x:c><x:v>1</x:v></x:c></x:row>" + std::string(300, ' ') +
         "<row r=\"2\" xmlns=\"" + main_ns + "\"><c><v>2</v></c></row>" + std::string(300, ' ') +
         "<row r=\"3\" xmlns=\"urn:other\"><c><v>3</v></c></row>" + std::string(300, ' ') +
         "<row xmlns:y=\"" + main_ns + "\" r=\"4\"><y:c><y:v>4</y:v></y:c></row>" +
         "</x:sheetData></x:worksheet>"},
    {"RowsAfterTheSheetData", withAfterSheetData(rows(1, 30), "<extLst>" + std::string(300, ' ') +
                                                                  "<row r=\"2\"/></extLst>")},
    {"BadTagAfterManyPieces",
     worksheet(rows(1, 80) + "<row r=\"81\"><c><v>1</v></c></rw>" + rows(82, 5))},
    {"CutOff", worksheet(rows(1, 80)).substr(0, worksheet(rows(1, 80)).size() / 3 * 2)},
    {"MissingSharedString",
     worksheet(rows(1, 60) + "<row><c t=\"s\"><v>7</v></c></row>" + rows(62, 5))},
    {"RowNumberPastTheLast",
     worksheet(rows(1, 30) + "<row r=\"1048576\"/>" + std::string(300, ' ') + "<row/>" +
               rows(1, 5, Numbers::none))},
    {"ContentAfterTheRoot", worksheet(rows(1, 30)) + "<row r=\"1\"/>" + std::string(300, ' ')},
};

// Runs each sheet with each of the three piece sizes on one thread and on three, so one sheet
// gives six tests.
INSTANTIATE_TEST_SUITE_P(Cases, PiecesOfASheet,
                         ::testing::Combine(::testing::ValuesIn(sheet_cases),
                                            ::testing::Values(64, 200, 1000),
                                            ::testing::Values(1, 3)),
                         [](const auto& test) {
                             // Puts all three parameters in the name, as in CutOff_64_3, since
                             // test names within a suite must be unique.
                             return std::string(std::get<0>(test.param).name) + "_" +
                                    std::to_string(std::get<1>(test.param)) + "_" +
                                    std::to_string(std::get<2>(test.param));
                         });

}  // namespace
}  // namespace tabulon::xlsx::testing
