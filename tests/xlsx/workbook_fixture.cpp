/*
 * Builds small workbooks on disk for the tests and turns what the reader delivers into one string
 * to compare. The workbook_parts() function surrounds a sheet's XML with the parts that lead to
 * it, write_zip() packs them into a new file, and render() reads an area back through a sink that
 * notes columns, row numbers and cells. Parts with a repeat count are generated while libzip packs
 * them, so they need not stand in memory whole. For damaged archives, point_record_at() edits the
 * bytes of a finished file.
 */
#include "workbook_fixture.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "path_text.h"

namespace tabulon::xlsx::testing {
namespace {

// Streams text + unit x repeat + tail to libzip, which deletes it through ZIP_SOURCE_FREE.
class RepeatedPartReader {
  public:
    // Works on its own copy of the part, so it does not depend on the caller's vector.
    explicit RepeatedPartReader(const Part& part) : part_(part) { zip_error_init(&error_); }

    // The single entry point libzip calls for this source, with the command telling what it wants.
    // The state is the pointer handed to zip_source_function().
    static zip_int64_t callback(void* state, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
        auto* self = static_cast<RepeatedPartReader*>(state);
        switch (command) {
            case ZIP_SOURCE_OPEN:
                // Opening starts from the first byte again, so the source can be read more than
                // once.
                self->produced_ = 0;
                return 0;
            case ZIP_SOURCE_READ:
                // Zero bytes tell libzip that the data has ended; read() returns that once all of
                // size() has been produced.
                return static_cast<zip_int64_t>(self->read(static_cast<char*>(data), length));
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_STAT: {
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                st->size = self->size();
                // Marks the size as the only known field, leaving the CRC and the compressed size
                // for libzip to work out.
                st->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            // Nothing here sets error_, so this hands over its initial state, which means no
            // error.
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&self->error_, data, length);
            case ZIP_SOURCE_FREE:
                zip_error_fini(&self->error_);
                // The object was created with new in write_zip() and ends here; nothing may touch
                // self afterwards.
                delete self;
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                // The list must end with -1. Seeking is not in it, so libzip treats the source as
                // a stream to be read from front to back.
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                      ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                      ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                return -1;
        }
    }

  private:
    std::uint64_t size() const {
        return part_.text.size() + part_.unit.size() * part_.repeat + part_.tail.size();
    }

    // Each round copies one unbroken piece: the rest of the text, of one unit or of the tail. With
    // text "ab", unit "xyz", repeat 2 and tail "!", a read at offset 6 has at = 4 within the body,
    // and 4 % 3 = 1 gives "yz"; at offset 8 the body's 6 bytes are used up and the tail follows.
    std::size_t read(char* out, std::uint64_t capacity) {
        std::size_t written = 0;
        const std::uint64_t body = part_.unit.size() * part_.repeat;
        while (written < capacity && produced_ < size()) {
            std::string_view from;
            std::uint64_t at = produced_;
            if (at < part_.text.size()) {
                from = std::string_view(part_.text).substr(at);
            } else if ((at -= part_.text.size()) < body) {
                from = std::string_view(part_.unit).substr(at % part_.unit.size());
            } else {
                from = std::string_view(part_.tail).substr(at - body);
            }
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(from.size(), capacity - written));
            std::memcpy(out + written, from.data(), n);
            written += n;
            produced_ += n;
        }
        return written;
    }

    Part part_;
    std::uint64_t produced_ = 0;
    zip_error_t error_;
};

}  // namespace

// Returns the path of a new archive in the test temp directory. The counter sets apart several
// files of one test, and outside a running test the name falls back to "fixture".
std::filesystem::path write_zip(const std::vector<Part>& parts, Compression compression) {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string stem = info ? std::string(info->test_suite_name()) + "_" + info->name() : "fixture";
    // Names of parameterised tests contain slashes, which would otherwise be taken for
    // directories.
    for (char& c : stem)
        if (c == '/') c = '_';
    const auto path = std::filesystem::path(::testing::TempDir()) /
                      (stem + "_" + std::to_string(counter++) + ".xlsx");
    int error = 0;
    zip_t* archive =
        zip_open(tabulon::files::utf8FromPath(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("cannot create test zip");
    for (const auto& part : parts) {
        // The buffer source does not copy the text, and the 0 tells libzip not to free it. The
        // parts must therefore live until zip_close(), which the caller's reference ensures.
        zip_source_t* source =
            part.repeat == 0 ? zip_source_buffer(archive, part.text.data(), part.text.size(), 0)
                             : zip_source_function(archive, &RepeatedPartReader::callback,
                                                   new RepeatedPartReader(part));
        const zip_int64_t index =
            zip_file_add(archive, part.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) throw std::runtime_error("cannot add test part");
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 compression == Compression::store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 part.repeat == 0 ? 0 : 1);  // large parts: the fastest level
    }
    // The sources are read and the file is written only here, so errors in either show up at this
    // point.
    if (zip_close(archive) != 0) throw std::runtime_error("cannot write test zip");
    return path;
}

// The reader finds the sheet by following the links: .rels names xl/workbook.xml, whose sheet has
// r:id rId1, and the workbook's own rels map rId1 to worksheets/sheet1.xml. These ids must stay in
// step. Empty shared strings or styles drop both the relationship and the part, so the two tests
// for each must agree.
std::vector<Part> workbook_parts(const std::string& sheet_xml,
                                 const std::string& shared_strings_xml,
                                 const std::string& styles_xml) {
    std::string rels =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)";
    if (!shared_strings_xml.empty())
        rels +=
            R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)";
    if (!styles_xml.empty())
        rels +=
            R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)";
    rels += "</Relationships>";
    std::vector<Part> parts{
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels", rels},
        {"xl/worksheets/sheet1.xml", sheet_xml},
    };
    if (!shared_strings_xml.empty()) parts.push_back({"xl/sharedStrings.xml", shared_strings_xml});
    if (!styles_xml.empty()) parts.push_back({"xl/styles.xml", styles_xml});
    return parts;
}

// What is passed as before lands between the root tag and sheetData, the place where a dimension
// element belongs.
std::string worksheet(const std::string& sheet_data, const std::string& before) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
           before + "<sheetData>" + sheet_data + "</sheetData></worksheet>";
}

std::string render_cell(const Cell& cell) {
    const std::string text(cell.text);
    switch (cell.kind) {
        case CellKind::empty:
            return "";
        case CellKind::number:
            // The parentheses are needed because + binds tighter than the conditional operator.
            // The number's text follows unchanged, so a serial date shows as "#d43831".
            return (cell.number_form == NumberForm::date       ? "#d"
                    : cell.number_form == NumberForm::duration ? "#t"
                                                               : "#") +
                   text;
        case CellKind::text:
            return "'" + text;
        case CellKind::boolean:
            return "?" + text;
        case CellKind::error:
            return "!" + text;
        case CellKind::date_text:
            return "@" + text;
    }
    // Reached only by a value outside the listed kinds. Without a default label in the switch,
    // compilers can warn when a new kind is not handled.
    return "<bad kind>";
}

std::string render(Workbook& book, std::size_t sheet, const Area& area) {
    struct Sink final : RowSink {
        std::string out;
        void start(Span cols) override {
            // Assigns rather than appends, so a second start drops the rows delivered before it.
            out = "start:" + std::to_string(cols.first) + "-" + std::to_string(cols.last) + "\n";
        }
        void row(const Row& row) override {
            out += std::to_string(row.number) + ":";
            for (std::size_t i = 0; i < row.cells.size(); ++i) {
                // Bars stand only between cells: three blanks give "||", and a single blank gives
                // nothing after the colon.
                if (i) out += "|";
                out += render_cell(row.cells[i]);
            }
            out += "\n";
        }
    } sink;
    book.read(sheet, area, sink);
    return sink.out;
}

// Makes the directory record of entry point at the local header of target, moved by shift bytes.
// It works on its own copy of the archive and changes only the four offset bytes of that one
// record. If either record is not found, the test is marked as failed and the bytes come back
// unchanged.
std::string point_record_at(std::string bytes, const std::string& entry, const std::string& target,
                            std::uint32_t shift) {
    const auto record_of = [&](const std::string& name) {
        for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
             at = bytes.find("PK\x01\x02", at + 1)) {
            const std::size_t length = static_cast<unsigned char>(bytes[at + 28]) |
                                       static_cast<unsigned char>(bytes[at + 29]) << 8;
            // Comparing the length first keeps a name from matching a longer one that begins with
            // it. The name starts 46 bytes into the record.
            if (length == name.size() && bytes.compare(at + 46, length, name) == 0) return at;
        }
        ADD_FAILURE() << "no record of " << name;
        return std::string::npos;
    };
    const std::size_t from = record_of(entry);
    const std::size_t to = record_of(target);
    if (from == std::string::npos || to == std::string::npos) return bytes;
    std::uint32_t offset = 0;
    // The offset is stored with its low byte first, so reading runs from the last byte down: 2C 01
    // 00 00 gives 0x12C, which is 300. The loop that writes it back puts the low byte first again.
    for (int i = 3; i >= 0; --i)
        offset = offset << 8 | static_cast<unsigned char>(bytes[to + 42 + i]);
    offset += shift;
    for (int i = 0; i < 4; ++i) bytes[from + 42 + i] = static_cast<char>(offset >> (8 * i) & 0xFF);
    return bytes;
}

}  // namespace tabulon::xlsx::testing
