/*
 * Builds a sheet's CSV file name from the workbook's stem and, where wanted, the sheet title;
 * csvFileName cleans the title through safeSheetTitle but takes the stem as given.
 */
#include "output_names.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tabulon {

std::string workbookStem(std::string_view fileName) {
    constexpr std::string_view extension = ".xlsx";
    std::string stem;
    // The search resumes behind each match, so an extension formed by a removal stays:
    // "a.xl.xlsxsx" gives "a.xlsx".
    for (std::size_t at; (at = fileName.find(extension)) != fileName.npos;) {
        stem.append(fileName.substr(0, at));
        fileName.remove_prefix(at + extension.size());
    }
    stem.append(fileName);
    return stem;
}

std::string safeSheetTitle(std::string_view title) {
    if (title == "." || title == "..") return std::string(title.size(), '_');
    constexpr std::string_view forbidden = "\\/:*?\"<>|";
    std::string safe;
    safe.reserve(title.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(title.data());
    const auto length = static_cast<std::int32_t>(title.size());
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c;
        // Moves i past one whole code point; c is negative for ill-formed UTF-8, which becomes "_"
        // too.
        U8_NEXT(bytes, i, length, c);
        // The c < 0x80 test must precede the cast: U+012F cut to one byte would pass for "/"
        // (0x2F).
        const bool replaced = c < 0 || u_charType(c) == U_CONTROL_CHAR ||
                              (c < 0x80 && forbidden.find(static_cast<char>(c)) != forbidden.npos);
        if (replaced)
            safe.push_back('_');
        else
            safe.append(
                title.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    return safe;
}

std::string csvFileName(std::string_view stem, std::string_view sheetTitle, bool withSheetTitle) {
    std::string name(stem);
    if (withSheetTitle) name.append("_").append(safeSheetTitle(sheetTitle));
    return name.append(".csv");
}

}  // namespace tabulon
