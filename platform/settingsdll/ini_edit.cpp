#include "ini_edit.h"

#include <vector>

namespace tabulon::settings {
namespace {

// The offsets where GBK characters begin. A lead byte 81-FE starts a two-byte character, or
// a four-byte GB18030 one when a digit follows; every other byte stands alone. An ASCII byte
// is therefore a character only where it begins one: a trail byte such as 's' is not.
std::vector<size_t> characterStarts(const std::string& bytes) {
    std::vector<size_t> starts;
    size_t i = 0;
    while (i < bytes.size()) {
        starts.push_back(i);
        auto b = static_cast<unsigned char>(bytes[i]);
        size_t length = 1;
        if (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) {
            auto next = static_cast<unsigned char>(bytes[i + 1]);
            length = (next >= 0x30 && next <= 0x39 && i + 3 < bytes.size()) ? 4 : 2;
        }
        i += length;
    }
    return starts;
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string lineEndStyle(const std::string& content) {
    size_t at = content.find_first_of("\r\n");
    if (at == std::string::npos) {
#ifdef _WIN32
        return "\r\n";
#else
        return "\n";
#endif
    }
    if (content[at] == '\r')
        return at + 1 < content.size() && content[at + 1] == '\n' ? "\r\n" : "\r";
    return "\n";
}

}  // namespace

std::optional<std::string> setIniValue(const std::string& content, const std::string& key,
                                       const std::string& value) {
    const std::string separator = key + "=";
    if (value.find_first_of("\r\n") != std::string::npos ||
        value.find(separator) != std::string::npos)
        return std::nullopt;

    std::vector<size_t> starts = characterStarts(content);
    for (size_t k = 0; k < starts.size(); ++k) {
        size_t at = starts[k];
        if (content.compare(at, separator.size(), separator) != 0) continue;
        size_t valueStart = at + separator.size();
        // The value runs to the next line end that is a character of its own.
        size_t j = k;
        while (j < starts.size() && starts[j] < valueStart) ++j;
        while (j < starts.size() && !isLineEnd(content[starts[j]])) ++j;
        size_t lineEnd = j < starts.size() ? starts[j] : content.size();
        return content.substr(0, valueStart) + value + content.substr(lineEnd);
    }
    std::string edited = content;
    if (!edited.empty() && !isLineEnd(edited.back())) edited += lineEndStyle(content);
    edited += separator + value + lineEndStyle(content);
    return edited;
}

}  // namespace tabulon::settings
