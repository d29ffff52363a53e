/*
 * Tests a proposed sheet title against a fixed series of checks, reports the first that fails, and
 * gives each problem its wording for an error message. The UTF-8 check has to come first, because
 * the later ones read the bytes as well-formed characters.
 */
#include "sheet_title.h"

#include <cstdint>
#include <string>

#include "pellkit.h"
#include "utf8_stream.h"
#include "writer_cell_text.h"

namespace tabulon::workbook {

namespace {

// A control character (C0), U+FFFE or U+FFFF in valid UTF-8.
bool holdsControlCharacter(std::string_view title) {
    for (std::size_t i = 0; i < title.size(); ++i) {
        if (static_cast<std::uint8_t>(title[i]) < 0x20) return true;
        // substr is cut short at the end of the title, so a partial match there compares unequal
        // instead of reading past the end.
        if (title.substr(i, 3) == "\xEF\xBF\xBE" || title.substr(i, 3) == "\xEF\xBF\xBF")
            return true;
    }
    return false;
}

}  // namespace

std::optional<SheetTitleProblem> sheetTitleProblem(std::string_view title) {
    if (text::validUtf8Prefix(title) != title.size()) return SheetTitleProblem::NotUtf8;
    if (pellkit::include_excel_illegal_character(std::string(title)))
        return SheetTitleProblem::IllegalCharacter;
    if (utf16Length(title) > kMaxSheetTitleCharacters) return SheetTitleProblem::TooLong;
    // front() and back() are undefined on an empty view, hence the test before them.
    if (!title.empty() && (title.front() == '\'' || title.back() == '\''))
        return SheetTitleProblem::Apostrophe;
    if (holdsControlCharacter(title)) return SheetTitleProblem::ControlCharacter;
    return std::nullopt;
}

const char* sheetTitleProblemText(SheetTitleProblem problem) {
    switch (problem) {
        case SheetTitleProblem::NotUtf8:
            return "not UTF-8 text";
        case SheetTitleProblem::IllegalCharacter:
            return "holds one of : \\ / ? * [ ]";
        case SheetTitleProblem::TooLong:
            return "longer than 31 characters";
        case SheetTitleProblem::Apostrophe:
            return "begins or ends with an apostrophe";
        case SheetTitleProblem::ControlCharacter:
            // Leaves for the return below the switch, so that a value outside the enumeration gets
            // a text too.
            break;
    }
    return "holds a control character";
}

}  // namespace tabulon::workbook
