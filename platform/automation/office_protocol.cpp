/*
 * Packs message fields into single lines and unpacks them, and holds the checks and conversions
 * for paths and filter names. decodeLine reverses encodeLine for any list of at least one field.
 * The functions keep no state and can be called in any order.
 */
#include "office_protocol.h"

#include <array>

namespace tabulon::office {

// Escaping leaves a raw tab only between fields and no raw line break at all: the fields "open"
// and "a\b" become open, a tab, then a\\b.
std::string encodeLine(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) line += '\t';
        for (char c : fields[i]) {
            switch (c) {
                case '\\':
                    line += "\\\\";
                    break;
                case '\t':
                    line += "\\t";
                    break;
                case '\n':
                    line += "\\n";
                    break;
                case '\r':
                    line += "\\r";
                    break;
                default:
                    line += c;
            }
        }
    }
    return line;
}

std::optional<std::vector<std::string>> decodeLine(std::string_view line) {
    // Starts with one field, so even an empty line yields one empty field and a caller may read
    // the first without checking the count.
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c != '\\') {
            fields.back() += c;
        } else {
            // Steps on to the character after the backslash; a line ending in a lone backslash is
            // malformed.
            if (++i == line.size()) return std::nullopt;
            switch (line[i]) {
                case '\\':
                    fields.back() += '\\';
                    break;
                case 't':
                    fields.back() += '\t';
                    break;
                case 'n':
                    fields.back() += '\n';
                    break;
                case 'r':
                    fields.back() += '\r';
                    break;
                default:
                    return std::nullopt;
            }
        }
    }
    return fields;
}

std::string fileUrlFromPath(std::string_view absolutePath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (char c : absolutePath) {
        // Where char is signed, bytes from 0x80 up would be negative and the shift below would
        // index outside kHex.
        auto byte = static_cast<unsigned char>(c);
        bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                     (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                     byte == '~' || byte == '/';
        if (plain) {
            url += c;
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 0xF];
        }
    }
    return url;
}

// Decodes each sequence and checks its value as well as its form; empty input is well-formed.
bool isUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        // The smallest code point that needs this length; anything below it is an overlong form.
        char32_t min = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, min = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, min = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, min = 0x10000;
        } else {
            return false;
        }
        // i is below the size here, so the subtraction cannot wrap.
        if (bytes.size() - i < length) return false;
        // Keeps the payload bits of the lead byte: for C3 A9 the mask is 0x1F, leaving 3, and the
        // next byte makes it 0xE9.
        char32_t c = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        // Refuses E0 80 80, which decodes to 0, below 0x800, and ED A0 80, which decodes to the
        // surrogate 0xD800.
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

bool isExcelWorkbookFilter(std::string_view filterName) {
    // "MS Excel 4.0" ... "MS Excel 97" (BIFF), "MS Excel 2003 XML", "MS Excel 2007 XML" and
    // "Calc MS Excel 2007 XML" (Open XML), their template and VBA forms, "Calc Office Open XML".
    static constexpr std::array<std::string_view, 3> kFamilies = {
        "MS Excel ", "Calc MS Excel 2007 ", "Calc Office Open XML"};
    // Compares prefixes; substr shortens itself for a name shorter than the family, which then
    // cannot match.
    for (std::string_view family : kFamilies)
        if (filterName.substr(0, family.size()) == family) return true;
    return false;
}

}  // namespace tabulon::office
