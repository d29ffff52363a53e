/*
 * Checks a title against one rule after another and returns the first one broken, as words that
 * fit into an error message.
 */
#include "sheet_title.h"

#include <cstdint>

namespace tabulon::workbook {

std::optional<std::string> sheetTitleProblem(std::string_view title) {
    std::size_t characters = 0;
    for (char c : title) {
        // Bytes of the form 10xxxxxx continue a character, so this counts code points: C3 A9
        // counts once.
        if ((static_cast<std::uint8_t>(c) & 0xC0) != 0x80) ++characters;
    }
    if (characters > kMaxSheetTitleCharacters) {
        return "longer than " + std::to_string(kMaxSheetTitleCharacters) + " characters";
    }
    if (title.find_first_of(":\\/?*[]") != std::string_view::npos) {
        return "holds one of : \\ / ? * [ ]";
    }
    if (!title.empty() && (title.front() == '\'' || title.back() == '\'')) {
        return "begins or ends with an apostrophe";
    }
    for (std::size_t i = 0; i < title.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(title[i]);
        // EF BF BE and EF BF BF are U+FFFE and U+FFFF, which XML 1.0 excludes.
        const bool nonCharacter = byte == 0xEF && title.size() - i >= 3 && title[i + 1] == '\xBF' &&
                                  (title[i + 2] == '\xBE' || title[i + 2] == '\xBF');
        if (byte < 0x20 || nonCharacter) return "holds a control character";
    }
    return std::nullopt;
}

}  // namespace tabulon::workbook
