#include "ini_edit.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace tabulon::settings {
namespace {

// The keys the program reads at start-up; a value must never change what they read.
const char* const kReadKeys[] = {"srcpath", "savepath"};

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

// The content's characters, searched as the reader searches the decoded text.
class Characters {
  public:
    explicit Characters(const std::string& content)
        : content_(content), starts_(characterStarts(content)) {}

    // The index (into the starts) of the first character from `from` on that begins `text`.
    size_t find(const std::string& text, size_t from = 0) const {
        for (size_t k = from; k < starts_.size(); ++k)
            if (content_.compare(starts_[k], text.size(), text) == 0) return k;
        return starts_.size();
    }
    // The first character index whose offset is `offset` or later.
    size_t at(size_t offset) const {
        size_t k = 0;
        while (k < starts_.size() && starts_[k] < offset) ++k;
        return k;
    }
    size_t offset(size_t index) const {
        return index < starts_.size() ? starts_[index] : content_.size();
    }
    // The first line end from `from` on that is a character of its own.
    size_t lineEnd(size_t from) const {
        while (from < starts_.size() && !isLineEnd(content_[starts_[from]])) ++from;
        return from;
    }
    size_t size() const { return starts_.size(); }

  private:
    const std::string& content_;
    std::vector<size_t> starts_;
};

// Every key that starts a line of `content` ("name" of a line "name=..."), and the keys the
// program reads.
std::vector<std::string> keysToKeep(const std::string& content) {
    std::vector<std::string> keys(std::begin(kReadKeys), std::end(kReadKeys));
    size_t lineStart = 0;
    while (lineStart < content.size()) {
        size_t lineEnd = content.find_first_of("\r\n", lineStart);
        if (lineEnd == std::string::npos) lineEnd = content.size();
        size_t equals = content.find('=', lineStart);
        if (equals < lineEnd && equals > lineStart)
            keys.push_back(content.substr(lineStart, equals - lineStart));
        lineStart = lineEnd + 1;
    }
    return keys;
}

struct ValueSpan {
    size_t start, end;  // byte offsets of the value
};

// Where the reader finds the value of `key`: after the first "key=" up to the next "key=" or
// the first line end, whichever comes first.
std::optional<ValueSpan> findValue(const std::string& content, const std::string& key) {
    const std::string separator = key + "=";
    Characters characters(content);
    size_t found = characters.find(separator);
    if (found == characters.size()) return std::nullopt;
    size_t valueStart = characters.offset(found) + separator.size();
    size_t first = characters.at(valueStart);
    size_t end = std::min(characters.find(separator, first), characters.lineEnd(first));
    return ValueSpan{valueStart, characters.offset(end)};
}

}  // namespace

std::optional<std::string> readIniValue(const std::string& content, const std::string& key) {
    std::optional<ValueSpan> span = findValue(content, key);
    if (!span) return std::nullopt;
    return content.substr(span->start, span->end - span->start);
}

std::optional<std::string> setIniValue(const std::string& content, const std::string& key,
                                       const std::string& value) {
    std::optional<ValueSpan> replaced = findValue(content, key);
    std::string edited;
    if (replaced) {
        // The value gives way up to its line end (a later "key=" on the line goes with it).
        Characters characters(content);
        size_t lineEnd = characters.offset(characters.lineEnd(characters.at(replaced->start)));
        edited = content.substr(0, replaced->start) + value + content.substr(lineEnd);
    } else {
        edited = content;
        if (!edited.empty() && !isLineEnd(edited.back())) edited += lineEndStyle(content);
        edited += key + "=" + value + lineEndStyle(content);
    }
    // The edit stands only if the reader finds exactly the new value for the key and, for
    // every other key, what it found before: a value holding a line end or "srcpath=" would
    // otherwise cut its own value or change another key's. A longer key that ends in this one
    // ("xsrcpath" for "srcpath") shares the replaced value and changes with it.
    if (readIniValue(edited, key) != value) return std::nullopt;
    for (const std::string& other : keysToKeep(content)) {
        std::optional<ValueSpan> before = findValue(content, other);
        bool sharesTheValue = before && replaced && before->start == replaced->start;
        if (other != key && !sharesTheValue &&
            readIniValue(edited, other) != readIniValue(content, other))
            return std::nullopt;
    }
    return edited;
}

}  // namespace tabulon::settings
