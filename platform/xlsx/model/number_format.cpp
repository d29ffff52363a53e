#include "model/number_format.h"

namespace tabulon::xlsx {

namespace {

// Walks the parts of a format code that format, skipping quoted text and escaped characters:
// calls bracket(content) for each [bracket] and character(c) for every other character, and
// returns true at the first call that does. An unclosed quote or bracket ends the walk.
template <typename OnBracket, typename OnCharacter>
bool anyFormatPart(std::string_view code, OnBracket bracket, OnCharacter character) {
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        switch (c) {
            case '"': {
                const auto close = code.find('"', i + 1);
                if (close == std::string_view::npos) return false;
                i = close;
                break;
            }
            case '[': {
                const auto close = code.find(']', i + 1);
                if (close == std::string_view::npos) return false;
                if (bracket(code.substr(i + 1, close - i - 1))) return true;
                i = close;
                break;
            }
            case '\\':
            case '_':
            case '*':
                ++i;
                break;
            default:
                if (character(c)) return true;
                break;
        }
    }
    return false;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isDateLetter(char c) {
    const char l = lower(c);
    return l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's';
}

// h, m or s repeated: [h], [hh], [mm], [ss] and so on.
bool isElapsedUnit(std::string_view unit) {
    if (unit.empty()) return false;
    const char letter = lower(unit.front());
    if (letter != 'h' && letter != 'm' && letter != 's') return false;
    for (const char c : unit)
        if (lower(c) != letter) return false;
    return true;
}

}  // namespace

bool isBuiltinDateFormat(std::uint32_t id) {
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) ||
           (id >= 50 && id <= 58);
}

bool isBuiltinElapsedTimeFormat(std::uint32_t id) { return id == 46; }

bool isDateFormatCode(std::string_view code) {
    return anyFormatPart(
        code, [](std::string_view) { return false; }, isDateLetter);
}

bool isElapsedTimeFormatCode(std::string_view code) {
    return anyFormatPart(code, isElapsedUnit, [](char) { return false; });
}

}  // namespace tabulon::xlsx
