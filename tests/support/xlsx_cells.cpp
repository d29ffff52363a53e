/*
 * Turns an .xlsx file into plain strings, using libzip for the archive and expat for the XML.
 * readWorkbook first checks the .xml and .rels parts for well-formedness, then makes two handler
 * passes: one gathers sheet names from the workbook part, the other fills a SheetState from the
 * first worksheet part. In that second pass the start of a row sizes the table, the start of a
 * cell sets the column and the end of a text element stores the text, so the handlers rely on that
 * nesting. A missing part or bad XML ends in a std::runtime_error.
 */
#include "xlsx_cells.h"

#include <expat.h>
#include <zip.h>

#include <memory>
#include <stdexcept>

#include "path_text.h"

namespace tabulon::testdoubles {

namespace {

// Returns the member's uncompressed bytes in one string, sized beforehand from the archive's
// directory.
std::string readEntry(zip_t* archive, const char* name) {
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) != 0) throw std::runtime_error(std::string("no ") + name);
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen(archive, name, 0),
                                                            zip_fclose);
    if (!file) throw std::runtime_error(std::string("cannot open ") + name);
    std::string data(stat.size, '\0');
    // zip_fread returns -1 on failure and a smaller count on a short read; comparing with the full
    // size rejects both.
    if (zip_fread(file.get(), data.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) {
        throw std::runtime_error(std::string("cannot read ") + name);
    }
    return data;
}

// A code point of the Basic Multilingual Plane (what a _xHHHH_ escape can spell) as UTF-8.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Undoes the escapes in one left-to-right pass, so "a_x0041_b" becomes "aAb". Text that merely
// resembles an escape is copied as it stands, and decoded characters are not scanned again.
std::string unescapeX(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape spans seven characters, so the bound on i + 6 keeps the closing underscore
        // within the text.
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            std::string hex = text.substr(i + 2, 4);
            // std::stoul alone would also take a sign, leading spaces or a partly hexadecimal
            // string, so all four digits are checked first.
            if (hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
                appendUtf8(out, static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
                // Together with the loop's own increment this moves past the seven characters.
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Zero-based column of a cell reference; the row digits end the loop. Letters count from 1 because
// the system has no zero digit: for "AB12", A gives 1, B gives 1 * 26 + 2 = 28, and the result is
// 27.
std::size_t columnOf(const std::string& ref) {
    std::size_t column = 0;
    for (char c : ref) {
        if (c < 'A' || c > 'Z') break;
        column = column * 26 + static_cast<std::size_t>(c - 'A' + 1);
    }
    return column - 1;
}

// What the three sheet handlers share through expat's user data: column belongs to the cell last
// opened, and text is gathered only while inText is set.
struct SheetState {
    Rows rows;
    std::size_t column = 0;
    bool inText = false;
    std::string text;
};

void XMLCALL sheetStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<SheetState*>(data);
    std::string element = name;
    if (element == "row") {
        std::size_t number = 0;
        for (int i = 0; attributes[i]; i += 2) {
            if (std::string(attributes[i]) == "r") number = std::stoul(attributes[i + 1]);
        }
        // Makes the current row the last one and leaves skipped rows empty: a first row numbered 3
        // yields three rows, two of them empty. Rows must come in ascending order, as a smaller
        // number would cut off rows already read.
        state->rows.resize(number);
    } else if (element == "c") {
        for (int i = 0; attributes[i]; i += 2) {
            if (std::string(attributes[i]) == "r") state->column = columnOf(attributes[i + 1]);
        }
    } else if (element == "t") {
        // Only text elements are collected. A number or a shared-string index sits in a v element
        // and leaves no text in the table.
        state->inText = true;
        state->text.clear();
    }
}

// Needs an open row, since back() is undefined on an empty table.
void XMLCALL sheetEnd(void* data, const XML_Char* name) {
    auto* state = static_cast<SheetState*>(data);
    if (std::string(name) != "t") return;
    state->inText = false;
    auto& row = state->rows.back();
    // Grows the row just far enough, so skipped cells become empty strings and the row ends at its
    // last cell with text.
    if (row.size() <= state->column) row.resize(state->column + 1);
    row[state->column] = unescapeX(state->text);
}

void XMLCALL sheetText(void* data, const XML_Char* text, int length) {
    auto* state = static_cast<SheetState*>(data);
    // Expat may deliver one run of text in several calls, so the pieces are appended.
    if (state->inText) state->text.append(text, static_cast<std::size_t>(length));
}

// Here the user data is the vector of titles itself, filled in document order.
void XMLCALL workbookStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    if (std::string(name) != "sheet") return;
    for (int i = 0; attributes[i]; i += 2) {
        if (std::string(attributes[i]) == "name") {
            static_cast<std::vector<std::string>*>(data)->push_back(attributes[i + 1]);
        }
    }
}

// Every XML part of the archive (all but binary members such as images) parsed whole by expat;
// throws naming the first part that is not well-formed.
void requireWellFormedParts(zip_t* archive) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
        const std::string xml = readEntry(archive, name.c_str());
        // Without a given encoding expat follows the part's own declaration. No handlers are set,
        // as only the verdict counts.
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
            XML_ParserCreate(nullptr), XML_ParserFree);
        if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), 1) != XML_STATUS_OK)
            throw std::runtime_error(name + " is not well-formed XML: " +
                                     XML_ErrorString(XML_GetErrorCode(parser.get())) + " at line " +
                                     std::to_string(XML_GetCurrentLineNumber(parser.get())));
    }
}

// Runs one pass over a complete document; data reaches each handler as its first argument and must
// outlive the call. A null text handler drops character data.
void parse(const std::string& xml, void* data, XML_StartElementHandler start,
           XML_EndElementHandler end, XML_CharacterDataHandler text) {
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"),
                                                                        XML_ParserFree);
    XML_SetUserData(parser.get(), data);
    XML_SetElementHandler(parser.get(), start, end);
    if (text) XML_SetCharacterDataHandler(parser.get(), text);
    if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), 1) != XML_STATUS_OK) {
        throw std::runtime_error("bad XML");
    }
}

}  // namespace

WorkbookContents readWorkbook(const std::filesystem::path& path) {
    int error = 0;
    // The archive is only read, so zip_discard is enough to close it.
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(tabulon::files::utf8FromPath(path).c_str(), ZIP_RDONLY, &error), zip_discard);
    if (!archive) throw std::runtime_error("not a zip file: " + path.string());
    requireWellFormedParts(archive.get());
    WorkbookContents contents;
    parse(readEntry(archive.get(), "xl/workbook.xml"), &contents.sheetTitles, workbookStart,
          nullptr, nullptr);
    SheetState state;
    // The part is taken by its fixed name, not looked up through the workbook's relationships.
    parse(readEntry(archive.get(), "xl/worksheets/sheet1.xml"), &state, sheetStart, sheetEnd,
          sheetText);
    contents.rows = std::move(state.rows);
    return contents;
}

}  // namespace tabulon::testdoubles
