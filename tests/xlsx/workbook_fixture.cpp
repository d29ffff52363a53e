#include "workbook_fixture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tabulon::xlsx::testing {

std::filesystem::path writeTempZip(const std::vector<Part>& parts, Compression compression) {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string stem = info ? std::string(info->test_suite_name()) + "_" + info->name() : "fixture";
    for (char& c : stem)
        if (c == '/') c = '_';
    const auto path = std::filesystem::path(::testing::TempDir()) /
                      (stem + "_" + std::to_string(counter++) + ".xlsx");
    testdoubles::writeZip(path, parts, compression);
    return path;
}

std::vector<Part> workbookParts(const std::string& sheet_xml, const std::string& shared_strings_xml,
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

std::string worksheet(const std::string& sheet_data, const std::string& before) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
           before + "<sheetData>" + sheet_data + "</sheetData></worksheet>";
}

std::string renderCell(const Cell& cell) {
    const std::string text(cell.text);
    switch (cell.kind) {
        case CellKind::empty:
            return "";
        case CellKind::number:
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
    return "<bad kind>";
}

std::string render(Workbook& book, std::size_t sheet, const Area& area) {
    struct Sink final : RowSink {
        std::string out;
        void start(Span cols) override {
            out = "start:" + std::to_string(cols.first) + "-" + std::to_string(cols.last) + "\n";
        }
        void row(const Row& row) override {
            out += std::to_string(row.number) + ":";
            for (std::size_t i = 0; i < row.cells.size(); ++i) {
                if (i) out += "|";
                out += renderCell(row.cells[i]);
            }
            out += "\n";
        }
    } sink;
    book.read(sheet, area, sink);
    return sink.out;
}

std::string pointRecordAt(std::string bytes, const std::string& entry, const std::string& target,
                          std::uint32_t shift) {
    const auto recordOf = [&](const std::string& name) {
        for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
             at = bytes.find("PK\x01\x02", at + 1)) {
            const std::size_t length = static_cast<unsigned char>(bytes[at + 28]) |
                                       static_cast<unsigned char>(bytes[at + 29]) << 8;
            if (length == name.size() && bytes.compare(at + 46, length, name) == 0) return at;
        }
        ADD_FAILURE() << "no record of " << name;
        return std::string::npos;
    };
    const std::size_t from = recordOf(entry);
    const std::size_t to = recordOf(target);
    if (from == std::string::npos || to == std::string::npos) return bytes;
    std::uint32_t offset = 0;
    for (int i = 3; i >= 0; --i)
        offset = offset << 8 | static_cast<unsigned char>(bytes[to + 42 + i]);
    offset += shift;
    for (int i = 0; i < 4; ++i) bytes[from + 42 + i] = static_cast<char>(offset >> (8 * i) & 0xFF);
    return bytes;
}

}  // namespace tabulon::xlsx::testing
