/*
 * Tells whether a number format shows a date or time, either from its built-in id or by scanning
 * its format code for an unescaped date letter.
 */
#include "number_format.h"

namespace tabulon::xlsx {

bool is_builtin_date_format(std::uint32_t id) {
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) ||
           (id >= 50 && id <= 58);
}

bool is_date_format_code(std::string_view code) {
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        switch (c) {
            case '"': {
                const auto close = code.find('"', i + 1);
                if (close == std::string_view::npos) return false;
                i = close;
                break;
            }
            // Skipping brackets keeps the d of "[Red]0.00" from counting; "[h]:mm" still passes
            // through its m, but "[h]" alone does not.
            case '[': {
                const auto close = code.find(']', i + 1);
                if (close == std::string_view::npos) return false;
                i = close;
                break;
            }
            case '\\':
            case '_':
            case '*':
                // Together with the loop's own step this passes over the escaped character, so
                // "\d0" holds no date letter.
                ++i;
                break;
            case 'd':
            case 'D':
            case 'm':
            case 'M':
            case 'y':
            case 'Y':
            case 'h':
            case 'H':
            case 's':
            case 'S':
                return true;
            default:
                break;
        }
    }
    return false;
}

}  // namespace tabulon::xlsx
