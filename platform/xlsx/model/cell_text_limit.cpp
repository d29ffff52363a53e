#include "model/cell_text_limit.h"

namespace tabulon::xlsx {

void appendWithinCellLimit(std::string& stored, std::string_view piece) {
    if (stored.size() >= max_cell_stored_bytes) return;
    stored.append(piece.substr(0, max_cell_stored_bytes - stored.size()));
}

void capCellText(std::string& text, std::size_t from) {
    // Fewer bytes than the limit are fewer characters: nothing to count.
    if (text.size() - from <= kMaxCellCharacters) return;
    std::size_t units = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte
        // A character outside the Basic Multilingual Plane (a 4-byte sequence) is two units.
        const std::size_t width = b >= 0xF0 ? 2 : 1;
        if (units + width > kMaxCellCharacters) {
            text.resize(i);
            return;
        }
        units += width;
    }
}

}  // namespace tabulon::xlsx
