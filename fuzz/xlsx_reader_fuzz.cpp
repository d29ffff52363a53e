// The whole reader on one workbook file. An input that starts like a zip archive or a compound
// file is the file itself; any other input is split at NUL bytes into the worksheet, shared
// strings and styles parts of an otherwise valid workbook, so that the fuzzer reaches the parts'
// contents without having to find the zip format first. Every failure must be an XlsxError.
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "workbook.h"

namespace {

using namespace tabulon;
using namespace tabulon::xlsx;

// The target must stay the name under which writeWorkbook adds the workbook part.
const std::string package_rels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
const std::string workbook =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="S" sheetId="1" r:id="r1"/></sheets></workbook>)";
// Id r1 is the one the sheet element names in r:id. Targets are relative to xl/, so
// worksheets/sheet1.xml is the entry xl/worksheets/sheet1.xml.
const std::string workbook_rels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="r2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(<Relationship Id="r3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";

// The process id keeps fuzzing processes that run side by side off each other's file; within one
// process each input overwrites the last.
const std::string& filePath() {
    static const std::string path = "/tmp/xlsx_reader_fuzz_" + std::to_string(getpid()) + ".xlsx";
    return path;
}

bool writeRaw(std::string_view bytes) {
    std::FILE* file = std::fopen(filePath().c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write.
    return std::fclose(file) == 0 && ok;
}

bool writeWorkbook(std::string_view input) {
    std::vector<std::string> parts(3);
    std::size_t which = 0;
    for (const char c : input) {
        // Only the first two NULs separate: a\0b\0c\0d gives a, b and c\0d. With fewer NULs the
        // remaining parts are empty but still go into the archive.
        if (c == '\0' && which + 1 < parts.size()) {
            ++which;
        } else {
            parts[which].push_back(c);
        }
    }
    const std::pair<const char*, const std::string*> entries[] = {
        {"_rels/.rels", &package_rels},
        {"xl/workbook.xml", &workbook},
        {"xl/_rels/workbook.xml.rels", &workbook_rels},
        {"xl/worksheets/sheet1.xml", &parts[0]},
        {"xl/sharedStrings.xml", &parts[1]},
        {"xl/styles.xml", &parts[2]},
    };
    int error = 0;
    // Truncating drops the entries left by the previous input.
    zip_t* archive = zip_open(filePath().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    for (const auto& [name, text] : entries) {
        // The source only refers to the text, and libzip reads it in zip_close, so the strings
        // must live until then; the final 0 leaves freeing them to their owner.
        zip_source_t* source = zip_source_buffer(archive, text->data(), text->size(), 0);
        if (!source || zip_file_add(archive, name, source, 0) < 0) {
            // A source belongs to the archive only once zip_file_add succeeds; until then it is
            // freed here.
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

struct Sink final : RowSink {
    Span cols;
    void start(Span c) override { cols = c; }
    void row(const Row& row) override {
        if (row.cells.size() != cols.size()) __builtin_trap();
        // The value is dropped; the call is there to run the conversion on whatever text the cell
        // holds.
        for (const Cell& cell : row.cells)
            if (cell.kind == CellKind::number) (void)cell.number();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool is_file = input.starts_with("PK") || input.starts_with("\xD0\xCF\x11\xE0");
    // An input that could not be written to disk is skipped, since it says nothing about the
    // reader.
    if (!(is_file ? writeRaw(input) : writeWorkbook(input))) return 0;
    try {
        Workbook book(filePath());
        for (std::size_t i = 0; i < book.sheets().size(); ++i) {
            Sink sink;
            book.read(i, Area::usedRange(), sink);
            const CellRect used = book.usedRange(i);
            // The columns announced to the sink must agree with the used range reported
            // separately; an empty range is exempt.
            if (!used.empty() && sink.cols != used.cols) __builtin_trap();
            // The same sink serves again, because start replaces the columns that its rows are
            // checked against.
            book.read(i, Area{std::nullopt, Span{2, 3}}, sink);
            const CellBlock block = book.readBlock(i, CellRef{1, 1}, CellRef{3, 2});
            // Rows 1 to 3 make three, however few of them the sheet holds.
            if (block.rowCount() != 3) __builtin_trap();
        }
    } catch (const XlsxError&) {
    }
    return 0;
}
