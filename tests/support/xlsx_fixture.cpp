/*
 * Builds small .xlsx files from strings and sets up the folders that tests convert them in. The
 * cell helpers return XML fragments, which callers join into a sheet's data; writeWorkbook wraps
 * these in worksheet parts, adds the workbook, relationship, style and shared-string parts, and
 * hands the list to writeZip. Sheet order ties the parts together, because one loop index gives
 * the sheet id, the relationship id and the part name. writeZip passes ordinary parts to libzip as
 * buffers and generates repeated ones while the archive is being closed.
 */
#include "xlsx_fixture.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "path_text.h"

namespace tabulon::testdoubles {

namespace {

// The position of an xf in cellXfs is the number a cell gives in its s attribute, so inserting one
// in the middle would restyle the cells of existing tests. Ids from 164 up refer to the numFmt
// entries above them; the count attributes have to follow any change.
constexpr const char* kStyles =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="3"><numFmt numFmtId="164" formatCode="yyyy/mm/dd"/>)"
    R"(<numFmt numFmtId="165" formatCode="[mm]:ss"/>)"
    R"(<numFmt numFmtId="166" formatCode="[h]:mm:ss.00"/></numFmts>)"
    R"(<cellXfs count="8"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="22"/>)"
    R"(<xf numFmtId="21"/><xf numFmtId="164"/><xf numFmtId="46"/><xf numFmtId="165"/>)"
    R"(<xf numFmtId="166"/></cellXfs></styleSheet>)";

// These namespaces go into the parts verbatim; kRel is also the stem of the relationship types,
// completed by a suffix such as "/styles".
constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPackageRel = "http://schemas.openxmlformats.org/package/2006/relationships";

// Makes text fit for both element content and double-quoted attributes. A tab becomes the
// reference for character 9. The cast to unsigned char in the default branch matters for UTF-8:
// where char is signed, bytes from 0x80 up would be negative and be taken for control characters.
std::string escapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Control characters as references: an attribute would read a raw tab or
                // line end back as a space.
                if (static_cast<unsigned char>(c) < 0x20)
                    out += "&#" + std::to_string(static_cast<int>(c)) + ";";
                else
                    out += c;
        }
    }
    return out;
}

// Streams text + unit x repeat + tail to libzip, which deletes it through ZIP_SOURCE_FREE.
class RepeatedPartReader {
  public:
    // Keeps its own copy of the part, because libzip reads the data later than the call that adds
    // it.
    explicit RepeatedPartReader(const ZipPart& part) : part_(part) { zip_error_init(&error_); }

    // Static because libzip takes a plain function pointer; the object comes back through state.
    static zip_int64_t callback(void* state, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
        auto* self = static_cast<RepeatedPartReader*>(state);
        switch (command) {
            case ZIP_SOURCE_OPEN:
                // Starting over on each open lets the source be read from the beginning more than
                // once.
                self->produced_ = 0;
                return 0;
            case ZIP_SOURCE_READ:
                return static_cast<zip_int64_t>(self->read(static_cast<char*>(data), length));
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_STAT: {
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                // Announces the total before any byte is produced; read must deliver exactly this
                // many.
                st->size = self->size();
                st->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                // Nothing here sets error_ after its initialization, so this reports the no-error
                // state.
                return zip_error_to_data(&self->error_, data, length);
            case ZIP_SOURCE_FREE:
                zip_error_fini(&self->error_);
                // The reader owns itself once libzip has it, and nothing may use it after this
                // command.
                delete self;
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                // The list ends with -1. Seeking is left out, so libzip treats the data as a
                // forward-only stream.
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

    // Fills out with up to capacity bytes and returns the count, 0 meaning the end. The place to
    // resume follows from produced_ alone, so a call may stop anywhere inside a piece. With text
    // "ab", unit "xyz" repeated twice and tail "!", a position of 6 leaves 4 after the text, and 4
    // % 3 = 1 continues with "yz".
    std::size_t read(char* out, std::uint64_t capacity) {
        std::size_t written = 0;
        // An empty unit makes this 0, which keeps the modulo below from dividing by zero.
        const std::uint64_t body = part_.unit.size() * part_.repeat;
        while (written < capacity && produced_ < size()) {
            std::string_view from;
            // The second condition also subtracts the text's length from this position, so the
            // tail branch only has to take off the body.
            std::uint64_t at = produced_;
            if (at < part_.text.size()) {
                from = std::string_view(part_.text).substr(at);
            } else if ((at -= part_.text.size()) < body) {
                from = std::string_view(part_.unit).substr(at % part_.unit.size());
            } else {
                from = std::string_view(part_.tail).substr(at - body);
            }
            // Copies at most the rest of the current piece; the loop then moves on to the next
            // repetition or the tail.
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(from.size(), capacity - written));
            std::memcpy(out + written, from.data(), n);
            written += n;
            produced_ += n;
        }
        return written;
    }

    ZipPart part_;
    std::uint64_t produced_ = 0;
    zip_error_t error_;
};

}  // namespace

// Adding a part only registers its source; the bytes are read in zip_close. The buffers are not
// copied, which works because parts outlives the call.
void writeZip(const std::filesystem::path& path, const std::vector<ZipPart>& parts,
              Compression compression) {
    int error = 0;
    zip_t* archive = zip_open(files::utf8FromPath(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("cannot create " + path.string());
    for (const auto& part : parts) {
        // A repeat of 0 selects the plain buffer, so such a part consists of its text alone.
        zip_source_t* source =
            part.repeat == 0 ? zip_source_buffer(archive, part.text.data(), part.text.size(), 0)
                             : zip_source_function(archive, &RepeatedPartReader::callback,
                                                   new RepeatedPartReader(part));
        const zip_int64_t index =
            source == nullptr ? -1
                              : zip_file_add(archive, part.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        // Discarding drops the archive without writing it.
        if (index < 0) {
            zip_discard(archive);
            throw std::runtime_error("cannot add " + part.name + " to " + path.string());
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 compression == Compression::store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 part.repeat == 0 ? 0 : 1);  // large parts: the fastest level
    }
    // A failed zip_close leaves the archive open, so it still has to be discarded. The message is
    // copied first because it belongs to the archive.
    if (zip_close(archive) < 0) {
        std::string why = zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path.string() + ": " + why);
    }
}

void writeWorkbook(const std::filesystem::path& path, const FixtureWorkbook& book) {
    writeWorkbook(path, book, {});
}

// Each sheet gets an entry in the workbook, a relationship and a part, all numbered from its
// position. With two sheets, rId1 and rId2 are the sheets, rId3 the styles and rId4 the shared
// strings.
void writeWorkbook(const std::filesystem::path& path, const FixtureWorkbook& book,
                   const std::vector<std::string>& sheetStates) {
    std::vector<ZipPart> parts;
    std::ostringstream types, sheets, rels;
    types
        << R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        << R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        << R"(<Default Extension="xml" ContentType="application/xml"/>)"
        << R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)";
    rels << R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns=")" << kPackageRel
         << R"(">)";
    for (std::size_t i = 0; i < book.sheets.size(); ++i) {
        const FixtureSheet& sheet = book.sheets[i];
        const std::string id = "rId" + std::to_string(i + 1);
        // This word is also the last segment of the relationship type.
        const std::string kind = sheet.chart ? "chartsheet" : "worksheet";
        // Charts and worksheets share one numbering: a worksheet after a leading chart is
        // worksheets/sheet2.xml. The path is relative to xl/, as relationship targets here are.
        const std::string part = (sheet.chart ? "chartsheets/sheet" : "worksheets/sheet") +
                                 std::to_string(i + 1) + ".xml";
        sheets << R"(<sheet name=")" << escapeXml(sheet.title) << R"(" sheetId=")" << i + 1
               << R"(" r:id=")" << id << '"';
        // The list may be shorter than the sheets; those beyond its end get no state attribute.
        if (i < sheetStates.size() && !sheetStates[i].empty())
            sheets << R"( state=")" << sheetStates[i] << '"';
        sheets << "/>";
        rels << R"(<Relationship Id=")" << id << R"(" Type=")" << kRel << "/" << kind
             << R"(" Target=")" << part << R"("/>)";
        std::string xml = std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)");
        if (sheet.chart) {
            xml += std::string("<chartsheet xmlns=\"") + kMain + "\"><sheetViews/></chartsheet>";
        } else {
            xml += std::string("<worksheet xmlns=\"") + kMain + "\">";
            // The reference is written as given and not compared with the cells.
            if (!sheet.dimension.empty()) xml += "<dimension ref=\"" + sheet.dimension + "\"/>";
            // Sheet data goes in as raw XML, so its text must already be escaped, as the cell
            // helpers do.
            xml += "<sheetData>" + sheet.sheetData + "</sheetData></worksheet>";
        }
        parts.push_back({"xl/" + part, xml});
    }
    const std::size_t next = book.sheets.size() + 1;
    rels << R"(<Relationship Id="rId)" << next << R"(" Type=")" << kRel
         << R"(/styles" Target="styles.xml"/>)";
    rels << R"(<Relationship Id="rId)" << next + 1 << R"(" Type=")" << kRel
         << R"(/sharedStrings" Target="sharedStrings.xml"/>)";
    rels << "</Relationships>";
    types << "</Types>";

    std::ostringstream strings;
    strings << R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns=")" << kMain << R"(">)";
    // Positions in this list are the indexes that shared() cells carry. Preserving space keeps
    // blanks at either end of a text.
    for (const auto& text : book.sharedStrings)
        strings << R"(<si><t xml:space="preserve">)" << escapeXml(text) << "</t></si>";
    strings << "</sst>";

    parts.push_back({"[Content_Types].xml", types.str()});
    parts.push_back(
        {"_rels/.rels",
         std::string(R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns=")") +
             kPackageRel + R"("><Relationship Id="rId1" Type=")" + kRel +
             R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)"});
    parts.push_back({"xl/workbook.xml",
                     std::string(R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns=")") +
                         kMain + R"(" xmlns:r=")" + kRel + R"(">)" +
                         (book.date1904 ? R"(<workbookPr date1904="1"/>)" : "") + "<sheets>" +
                         sheets.str() + "</sheets></workbook>"});
    parts.push_back({"xl/_rels/workbook.xml.rels", rels.str()});
    parts.push_back({"xl/styles.xml", kStyles});
    parts.push_back({"xl/sharedStrings.xml", strings.str()});
    writeZip(path, parts);
}

// The cells are inserted as markup, without escaping.
std::string row(int number, const std::string& cells) {
    return "<row r=\"" + std::to_string(number) + "\">" + cells + "</row>";
}

// The value is a string so that its exact spelling, such as "1E3", reaches the file. Style 0 is
// the default and writes no attribute.
std::string num(const std::string& ref, const std::string& value, int style) {
    return "<c r=\"" + ref + "\"" + (style ? " s=\"" + std::to_string(style) + "\"" : "") + "><v>" +
           value + "</v></c>";
}

// The index counts from 0 and is not checked against the workbook's strings.
std::string shared(const std::string& ref, int index) {
    return "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(index) + "</v></c>";
}

// Keeps the text in the cell itself, so the workbook needs no shared string for it.
std::string inlineText(const std::string& ref, const std::string& text) {
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + escapeXml(text) +
           "</t></is></c>";
}

std::string boolean(const std::string& ref, bool value) {
    return "<c r=\"" + ref + "\" t=\"b\"><v>" + (value ? "1" : "0") + "</v></c>";
}

std::string error(const std::string& ref, const std::string& text) {
    return "<c r=\"" + ref + "\" t=\"e\"><v>" + escapeXml(text) + "</v></c>";
}

// Must run while a test is executing, since GoogleTest has no current test info at other times.
Folders::Folders() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterized tests have slashes in their names, which would otherwise create nested
    // folders.
    for (char& c : name)
        if (c == '/') c = '_';
    // A random part keeps runs from other build trees on the same machine apart.
    std::random_device random;
    root = std::filesystem::temp_directory_path() / "tabulon-xlsx2csv-test" /
           (name + "-" + std::to_string(random()));
    // Clears anything left under the same name, so both folders start out empty.
    std::filesystem::remove_all(root);
    source = root / "src";
    save = root / "save";
    std::filesystem::create_directories(source);
    std::filesystem::create_directories(save);
}

Folders::~Folders() {
    std::error_code ignored;
    // The overload with an error code reports failure without throwing, so a file still in use
    // cannot end the test program from a destructor.
    std::filesystem::remove_all(root, ignored);
}

}  // namespace tabulon::testdoubles
