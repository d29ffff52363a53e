/*
 * Formats one progress line, measuring in terminal columns rather than bytes and shortening only
 * the path.
 */
#include "progress_line.h"

#include "unicode_text.h"

namespace tabulon::cli {

// Everything from U+1100 on counts as two, even narrow characters, so the estimate leans towards a
// shorter line.
std::size_t terminalColumns(char32_t c) { return c >= 0x1100 ? 2 : 1; }

std::size_t terminalColumns(const std::string& text) {
    std::size_t width = 0;
    for (char32_t c : decodeUtf8(text)) width += terminalColumns(c);
    return width;
}

std::string progressLine(std::size_t index, std::size_t count, const std::string& path,
                         std::int64_t rows, std::size_t maxColumns) {
    const std::string head = "[" + std::to_string(index + 1) + "/" + std::to_string(count) + "] ";
    const std::string tail = rows > 0 ? " (" + std::to_string(rows) + " rows)" : "";
    const std::size_t fixed = terminalColumns(head) + terminalColumns(tail);
    if (fixed + terminalColumns(path) <= maxColumns) return head + path + tail;

    // Three dots rather than "…", whose width terminals set up for Chinese count as two.
    const std::string dots = "...";
    const std::u32string text = decodeUtf8(path);
    // The test keeps the unsigned subtraction from wrapping. With 20 columns and the head "[3/10]
    // " (7), 20 - 7 - 3 leaves 10 for the path.
    const std::size_t room =
        maxColumns > fixed + dots.size() ? maxColumns - fixed - dots.size() : 0;
    std::size_t kept = 0;
    std::size_t used = 0;
    // Takes whole characters from the end; with room for 5, two wide ones fit and a third does
    // not.
    while (kept < text.size() && used + terminalColumns(text[text.size() - 1 - kept]) <= room)
        used += terminalColumns(text[text.size() - 1 - kept++]);
    return head + dots + encodeUtf8(text.substr(text.size() - kept)) + tail;
}

}  // namespace tabulon::cli
