#include "xlsx_fixture.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "path_text.h"

namespace tabulon::testdoubles {

namespace {

constexpr const char* kStyles =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="3"><numFmt numFmtId="164" formatCode="yyyy/mm/dd"/>)"
    R"(<numFmt numFmtId="165" formatCode="[mm]:ss"/>)"
    R"(<numFmt numFmtId="166" formatCode="[h]:mm:ss.00"/></numFmts>)"
    R"(<cellXfs count="8"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="22"/>)"
    R"(<xf numFmtId="21"/><xf numFmtId="164"/><xf numFmtId="46"/><xf numFmtId="165"/>)"
    R"(<xf numFmtId="166"/></cellXfs></styleSheet>)";

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPackageRel = "http://schemas.openxmlformats.org/package/2006/relationships";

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

void addPart(zip_t* archive, const std::string& name, const std::string& text) {
    // libzip copies the buffer when the archive is closed; keep it alive until then.
    static thread_local std::vector<std::unique_ptr<std::string>> keep;
    keep.push_back(std::make_unique<std::string>(text));
    zip_source_t* source = zip_source_buffer(archive, keep.back()->data(), keep.back()->size(), 0);
    if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
        throw std::runtime_error("cannot add " + name + " to the test workbook");
}

}  // namespace

void writeWorkbook(const std::filesystem::path& path, const FixtureWorkbook& book) {
    writeWorkbook(path, book, {});
}

void writeWorkbook(const std::filesystem::path& path, const FixtureWorkbook& book,
                   const std::vector<std::string>& sheetStates) {
    int error = 0;
    zip_t* archive =
        zip_open(tabulon::files::utf8FromPath(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("cannot create " + path.string());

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
        const std::string kind = sheet.chart ? "chartsheet" : "worksheet";
        const std::string part = (sheet.chart ? "chartsheets/sheet" : "worksheets/sheet") +
                                 std::to_string(i + 1) + ".xml";
        sheets << R"(<sheet name=")" << escapeXml(sheet.title) << R"(" sheetId=")" << i + 1
               << R"(" r:id=")" << id << '"';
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
            if (!sheet.dimension.empty()) xml += "<dimension ref=\"" + sheet.dimension + "\"/>";
            xml += "<sheetData>" + sheet.sheetData + "</sheetData></worksheet>";
        }
        addPart(archive, "xl/" + part, xml);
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
    for (const auto& text : book.sharedStrings)
        strings << R"(<si><t xml:space="preserve">)" << escapeXml(text) << "</t></si>";
    strings << "</sst>";

    addPart(archive, "[Content_Types].xml", types.str());
    addPart(archive, "_rels/.rels",
            std::string(R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns=")") +
                kPackageRel + R"("><Relationship Id="rId1" Type=")" + kRel +
                R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
    addPart(archive, "xl/workbook.xml",
            std::string(R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns=")") + kMain +
                R"(" xmlns:r=")" + kRel + R"(">)" +
                (book.date1904 ? R"(<workbookPr date1904="1"/>)" : "") + "<sheets>" + sheets.str() +
                "</sheets></workbook>");
    addPart(archive, "xl/_rels/workbook.xml.rels", rels.str());
    addPart(archive, "xl/styles.xml", kStyles);
    addPart(archive, "xl/sharedStrings.xml", strings.str());
    if (zip_close(archive) < 0) {
        std::string why = zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path.string() + ": " + why);
    }
}

std::string row(int number, const std::string& cells) {
    return "<row r=\"" + std::to_string(number) + "\">" + cells + "</row>";
}

std::string num(const std::string& ref, const std::string& value, int style) {
    return "<c r=\"" + ref + "\"" + (style ? " s=\"" + std::to_string(style) + "\"" : "") + "><v>" +
           value + "</v></c>";
}

std::string shared(const std::string& ref, int index) {
    return "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(index) + "</v></c>";
}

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

Folders::Folders() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name)
        if (c == '/') c = '_';
    // A random part keeps runs from other build trees on the same machine apart.
    std::random_device random;
    root = std::filesystem::temp_directory_path() / "tabulon-xlsx2csv-test" /
           (name + "-" + std::to_string(random()));
    std::filesystem::remove_all(root);
    source = root / "src";
    save = root / "save";
    std::filesystem::create_directories(source);
    std::filesystem::create_directories(save);
}

Folders::~Folders() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

}  // namespace tabulon::testdoubles
