// Written by hand: no maintained library tokenizes XML at the speed a worksheet needs (expat and
// libxml2 run at a tenth of inflate speed), and a reader that only searches for "<c " is not a
// tokenizer. This one checks what it reads; expat serves as its test oracle.
#include "xml/xml_scanner.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "base/xlsx_error.h"
#include "xml/utf16_source.h"
#include "xml/utf8.h"

namespace tabulon::xlsx {
namespace {

// Byte classes inside text and attribute values.
enum : std::uint8_t {
    k_plain = 0,
    k_amp,      // & starts a reference
    k_cr,       // carriage return: line ends are normalized
    k_bracket,  // ] may start the forbidden "]]>"
    k_space,    // tab or line feed: normalized in attribute values
    k_lt,       // < is never allowed in text or values
    k_control,  // C0 controls other than tab, LF, CR (NUL included)
    k_high,     // start or continuation of a multi-byte UTF-8 sequence
};

constexpr std::array<std::uint8_t, 256> makeValueClasses() {
    std::array<std::uint8_t, 256> t{};
    // Marks all C0 controls first; tab, line feed and carriage return are then given classes of
    // their own, so the order of these lines matters.
    for (int c = 0; c < 0x20; ++c) t[c] = k_control;
    t['\t'] = k_space;
    t['\n'] = k_space;
    t['\r'] = k_cr;
    t['&'] = k_amp;
    t[']'] = k_bracket;
    t['<'] = k_lt;
    for (int c = 0x80; c < 0x100; ++c) t[c] = k_high;
    return t;
}
constexpr auto value_class = makeValueClasses();

// Bytes that end the fast loops over attribute values and text: everything but plain ASCII
// (quotes included, so that one table serves both quote characters). Bytes from 0x80 on are
// plain here; the loops collect them in an OR and validate the UTF-8 afterwards.
constexpr std::array<bool, 256> makeStops(bool in_value) {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = true;
    t['&'] = true;
    t['<'] = true;
    t['\r'] = true;
    if (in_value) {
        t['"'] = true;
        t['\''] = true;
    } else {
        // In text a tab or line feed is ordinary data, while in a value it must stop the loop
        // because it turns into a space.
        t['\t'] = false;
        t['\n'] = false;
        t[']'] = true;
    }
    return t;
}
constexpr auto value_stop = makeStops(true);
constexpr auto text_stop = makeStops(false);

// Bytes from 0x80 on count as name bytes; scanName then checks that they form valid UTF-8. NUL is
// in neither table, so the sentinel after the window ends a name.
constexpr std::array<bool, 256> makeNameTable(bool start) {
    std::array<bool, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
    t['_'] = true;
    t[':'] = true;
    for (int c = 0x80; c < 0x100; ++c) t[c] = true;
    if (!start) {
        for (int c = '0'; c <= '9'; ++c) t[c] = true;
        t['-'] = true;
        t['.'] = true;
    }
    return t;
}
constexpr auto name_start = makeNameTable(true);
constexpr auto name_char = makeNameTable(false);

constexpr std::size_t max_depth = 1024;

inline unsigned char byte(const char* p) { return static_cast<unsigned char>(*p); }
// Names are short: a loop beats a memchr call.
inline bool hasColon(std::string_view name) {
    for (const char c : name)
        if (c == ':') return true;
    return false;
}

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether [p, end) starts with prefix; nullopt when the available bytes match but are too few.
enum class Match { yes, no, short_input };
Match starts_with(const char* p, const char* end, std::string_view prefix) {
    const auto available = static_cast<std::size_t>(end - p);
    const std::size_t n = std::min(available, prefix.size());
    if (std::memcmp(p, prefix.data(), n) != 0) return Match::no;
    // A short match such as "!-" against "!--" must not be refused yet: the caller asks for more
    // bytes and compares again.
    return n == prefix.size() ? Match::yes : Match::short_input;
}

const char* find(const char* p, const char* end, std::string_view needle) {
    const std::string_view hay(p, static_cast<std::size_t>(end - p));
    const auto at = hay.find(needle);
    return at == std::string_view::npos ? nullptr : p + at;
}

// The end of [begin, end) without a multi-byte UTF-8 sequence that the end cuts short.
const char* completeUtf8End(const char* begin, const char* end) {
    // Looks back over at most four bytes, the longest sequence, for its lead byte. If none is
    // found the text is broken anyway, and the later UTF-8 check refuses it.
    for (const char* q = end; q > begin && end - q < 4;) {
        const auto b = static_cast<unsigned char>(*--q);
        if (b < 0x80) return end;
        if (b >= 0xC0) {
            // Ending in E2 82, the lead announces 3 bytes and 2 are there, so the result is the
            // position of E2; with E2 82 AC the end stays.
            const std::ptrdiff_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            return end - q >= length ? end : q;
        }
    }
    return end;
}

// The end of the part of a text in [begin, end) that the bytes after end cannot change: before
// a reference without its ';', a carriage return (a line feed may follow), ']' (which may start
// "]]>") and a character cut short.
const char* wholeTextEnd(const char* begin, const char* end) {
    // Going backwards, whichever of ';' and '&' comes first settles it: "12&am" is cut after "12",
    // while in "a&amp;b" the ';' shows that the last reference is complete.
    for (const char* q = end; q > begin;) {
        const char c = *--q;
        if (c == ';') break;
        if (c == '&') {
            end = q;
            break;
        }
    }
    while (end > begin && (end[-1] == '\r' || end[-1] == ']')) --end;
    // Comes last, since the cuts above may have moved the end.
    return completeUtf8End(begin, end);
}

// The pseudo-attributes of an XML declaration's body: version, then optionally encoding and
// standalone, each after white space and in this order. The encoding's name ("" when none is
// declared), or nullopt when the body breaks that form.
std::optional<std::string_view> declaredEncoding(std::string_view body) {
    std::string_view encoding;
    const std::string_view names[] = {"version", "encoding", "standalone"};
    std::size_t next = 0;  // names before this one have been passed
    std::size_t i = 0;
    for (;;) {
        const std::size_t space = i;
        while (i < body.size() && isSpace(body[i])) ++i;
        // White space before the "?>" is allowed, but a body without any version is not.
        if (i == body.size()) return next > 0 ? std::optional(encoding) : std::nullopt;
        if (i == space) return std::nullopt;
        const std::size_t name_begin = i;
        while (i < body.size() && body[i] >= 'a' && body[i] <= 'z') ++i;
        const std::string_view name = body.substr(name_begin, i - name_begin);
        // Steps over names that were left out, so "standalone" may follow "version" directly. A
        // repeated, misplaced or unknown name runs through to 3 and is refused.
        while (next < 3 && names[next] != name) {
            if (next == 0) return std::nullopt;  // the version comes first
            ++next;
        }
        if (next == 3) return std::nullopt;
        while (i < body.size() && isSpace(body[i])) ++i;
        if (i == body.size() || body[i] != '=') return std::nullopt;
        ++i;
        while (i < body.size() && isSpace(body[i])) ++i;
        if (i == body.size() || (body[i] != '"' && body[i] != '\'')) return std::nullopt;
        // The value ends at the same quote character that opened it.
        const std::size_t value_end = body.find(body[i], i + 1);
        if (value_end == std::string_view::npos) return std::nullopt;
        const std::string_view value = body.substr(i + 1, value_end - i - 1);
        auto all = [&](auto allowed) {
            for (const char c : value)
                if (!allowed(c)) return false;
            return true;
        };
        auto pseudo_name_char = [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '.' || c == '_' || c == '-' || c == ':';
        };
        if (next == 0 && !all(pseudo_name_char)) return std::nullopt;
        if (next == 1) {
            const bool letter_first =
                !value.empty() && ((value[0] | 0x20) >= 'a' && (value[0] | 0x20) <= 'z');
            // An encoding name starts with a letter and, unlike the version's value, may hold no
            // ':'.
            if (!letter_first || !all(pseudo_name_char) ||
                value.find(':') != std::string_view::npos)
                return std::nullopt;
            encoding = value;
        }
        if (next == 2 && value != "yes" && value != "no") return std::nullopt;
        ++next;
        i = value_end + 1;
    }
}

// Decodes the reference starting at q ('&') and ending before end; appends its text.
// Returns the position after the ';' or nullptr (with a message) when it is not valid.
const char* decodeReference(const char* q, const char* end, std::string& out,
                            std::string_view& problem) {
    // The search stops at end, so a ';' beyond the closing quote or the next '<' does not complete
    // a reference.
    const char* semi =
        static_cast<const char*>(std::memchr(q + 1, ';', static_cast<std::size_t>(end - q - 1)));
    if (!semi) {
        problem = "reference without ';'";
        return nullptr;
    }
    const std::string_view ref(q + 1, static_cast<std::size_t>(semi - q - 1));
    if (!ref.empty() && ref[0] == '#') {
        const bool hex = ref.size() > 1 && ref[1] == 'x';
        std::string_view digits = ref.substr(hex ? 2 : 1);
        const bool has_digits = !digits.empty();
        while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
        // Eight digits are the most that cannot overflow 32 bits, as 0xFFFFFFFF shows. Leading
        // zeros have been dropped by now, so "&#x0000000041;" still counts as two digits and gives
        // "A".
        if (!has_digits || digits.size() > 8) {
            problem = "bad character reference";
            return nullptr;
        }
        std::uint32_t cp = 0;
        for (char d : digits) {
            std::uint32_t v;
            if (d >= '0' && d <= '9') {
                v = static_cast<std::uint32_t>(d - '0');
            } else if (hex && d >= 'a' && d <= 'f') {
                v = static_cast<std::uint32_t>(d - 'a' + 10);
            } else if (hex && d >= 'A' && d <= 'F') {
                v = static_cast<std::uint32_t>(d - 'A' + 10);
            } else {
                problem = "bad character reference";
                return nullptr;
            }
            cp = cp * (hex ? 16u : 10u) + v;
        }
        // Refuses what could not stand in the document directly either: NUL, most control
        // characters, surrogates, and values past the last code point.
        if (!isXmlChar(cp)) {
            problem = "character reference to a character XML does not allow";
            return nullptr;
        }
        appendUtf8(out, cp);
    } else if (ref == "lt") {
        out.push_back('<');
    } else if (ref == "gt") {
        out.push_back('>');
    } else if (ref == "amp") {
        out.push_back('&');
    } else if (ref == "quot") {
        out.push_back('"');
    } else if (ref == "apos") {
        out.push_back('\'');
    } else {
        // Only the five predefined entities exist, because a DTD, which could declare more, is
        // refused.
        problem = "undefined entity";
        return nullptr;
    }
    return semi + 1;
}

}  // namespace

// The buffer has one byte more than the window for the NUL that follows the last byte read. Both
// pointers start at the front, an empty window, so the first next() begins by reading. The window
// may later grow up to limit_, which is 64 MiB unless a larger window was asked for.
XmlScanner::XmlScanner(ByteSource& source, std::size_t window)
    : source_(&source),
      buffer_(std::max<std::size_t>(window, 16) + 1),
      limit_(std::max<std::size_t>(window, 64u << 20)) {
    pos_ = end_ = buffer_.data();
    buffer_[0] = '\0';
}

// Scans a piece from the middle of a part as if everything before it had been read: the open
// elements and namespace bindings come from context, and offset makes error positions count from
// the start of the part. With the start flags set this way, an XML declaration is refused and the
// first bytes are not tested for a byte-order mark.
XmlScanner::XmlScanner(ByteSource& source, const Context& context, std::uint64_t offset,
                       std::size_t window)
    : XmlScanner(source, window) {
    frames_ = context.frames;
    names_ = context.names;
    bindings_ = context.bindings;
    namespace_ids_ = context.namespace_ids;
    base_offset_ = offset;
    at_document_start_ = false;
    root_seen_ = true;
    bom_checked_ = true;
}

// Gives copies, so a scanner built from them does not depend on this one staying alive or staying
// where it is.
XmlScanner::Context XmlScanner::context() const {
    return {frames_, names_, bindings_, namespace_ids_};
}

// Must be called before the declaration of the URI is scanned: openElement looks up the id when it
// meets the xmlns attribute and stores just the number. Several URIs may share one id.
void XmlScanner::mapNamespace(std::string_view uri, int id) {
    namespace_ids_.push_back({std::string(uri), id});
}

int XmlScanner::namespaceId(std::string_view uri) const {
    for (const auto& entry : namespace_ids_)
        if (entry.uri == uri) return entry.id;
    // 0 stands for a namespace nobody mapped as well as for none at all, so the two cannot be told
    // apart.
    return 0;
}

void XmlScanner::fail(std::string_view what, const char* at) const {
    // base_offset_ is the position of the window's first byte, so with it at 65536 and at 10 bytes
    // into the buffer, the error names byte 65546.
    failAt(what, base_offset_ + static_cast<std::uint64_t>(at - buffer_.data()));
}

void XmlScanner::failAt(std::string_view what, std::uint64_t offset) const {
    throw malformed_xml(what, offset);
}

// Moves the unread bytes to the front of the window and reads more behind them. This overwrites or
// replaces the buffer, so views into it die here; that includes the text and attribute values of
// the last token, which are good only until the next call of next().
bool XmlScanner::refill() {
    const auto start = static_cast<std::size_t>(pos_ - buffer_.data());
    const auto keep = static_cast<std::size_t>(end_ - pos_);
    if (start > 0) std::memmove(buffer_.data(), pos_, keep);
    base_offset_ += start;
    std::size_t capacity = buffer_.size() - 1;
    // A token fills the whole window, so moving it gains nothing: the window is doubled, up to the
    // limit.
    if (keep == capacity) {
        if (capacity >= limit_) failAt("a single tag or text is too large", base_offset_);
        capacity = std::min(capacity * 2, limit_);
        buffer_.grow(capacity + 1, keep);
    }
    // A token that did not fit is scanned again from its start once more bytes are in. Filling
    // the whole window before that (sources hand out a chunk per read) means every further
    // attempt follows a doubling of the window, so a token costs time linear in its length,
    // however small the source's chunks.
    std::size_t got = 0;
    do {
        const std::size_t n = source_->read(buffer_.data() + keep + got, capacity - keep - got);
        if (n == 0) {
            source_ended_ = true;
            break;
        }
        // With nothing kept, one read is enough, since no unfinished token is waiting for its end.
        got += n;
    } while (keep > 0 && keep + got < capacity);
    // Set anew in any case, because the buffer may have been replaced while growing.
    pos_ = buffer_.data();
    end_ = pos_ + keep + got;
    // The sentinel: loops over names, values, white space and text stop at a NUL without testing
    // for the end, and then compare with end_ to tell it from a NUL in the data.
    buffer_[keep + got] = '\0';
    return got > 0;
}

// Gives the next token. Each attempt parses from pos_; one that lacks bytes reports incomplete,
// the window is refilled and the token is parsed again from its start. Comments, processing
// instructions and white space outside the root are passed over inside the loop.
XmlScanner::Token XmlScanner::next() {
    // An element's frame is removed one call after its end was reported, so that the caller can
    // still use its name and depth. Removing it also drops its name and the bindings its start tag
    // declared.
    if (!frames_.empty() && pop_pending_) {
        const Frame& top = frames_.back();
        names_.resize(top.name_begin);
        if (bindings_.size() != top.bindings_before) bindings_.resize(top.bindings_before);
        frames_.pop_back();
        pop_pending_ = false;
    }
    // The second half of "<a/>": the start was reported by the last call, and the names still set
    // from it serve the end as well.
    if (pending_end_) {
        pending_end_ = false;
        pop_pending_ = true;
        return Token::end_element;
    }
    for (;;) {
        if (pos_ == end_) {
            if (source_ended_) {
                // Ending with exactly piece_depth_ elements open and no skipped body under way is
                // accepted; any other end is left to checkEndOfDocument to judge.
                if (frames_.size() != piece_depth_ || skipping_ != Skip::none) checkEndOfDocument();
                token_offset_ = base_offset_ + static_cast<std::uint64_t>(pos_ - buffer_.data());
                return Token::end_of_document;
            }
            refill();
            continue;
        }
        if (!bom_checked_) {
            // The mark takes up to three bytes, and a source may hand out fewer at a time.
            if (end_ - pos_ < 3 && !source_ended_) {
                refill();
                continue;
            }
            bom_checked_ = true;
            const auto b0 = byte(pos_);
            const auto b1 = end_ - pos_ > 1 ? byte(pos_ + 1) : 0u;
            if ((b0 == 0xFE && b1 == 0xFF) || (b0 == 0xFF && b1 == 0xFE)) {
                // What the window holds beyond the mark is raw UTF-16, so it goes to the converter
                // as its first input, and the window starts again empty.
                std::string head(pos_ + 2, end_);
                utf16_ = std::make_unique<Utf16Source>(std::move(head), *source_, b0 == 0xFE);
                source_ = utf16_.get();
                pos_ = end_ = buffer_.data();
                buffer_[0] = '\0';
                // From here on the window is filled with converted text, so positions count bytes
                // of UTF-8 after the mark.
                base_offset_ = 0;
                // The raw source may have reached its end already while its bytes still wait in
                // the converter.
                source_ended_ = false;
                continue;
            }
            if (starts_with(pos_, end_, "\xEF\xBB\xBF") == Match::yes) pos_ += 3;
            // Nothing follows the mark in the window; parsing here would look at the sentinel.
            if (pos_ == end_) continue;
        }
        // Kept apart from pos_, which the parse functions move, so that openElement can still
        // point at the start of the tag.
        token_offset_ = base_offset_ + static_cast<std::uint64_t>(pos_ - buffer_.data());
        // A comment or instruction that outlasted the window goes on first: its bytes are no
        // markup, even when one of them is '<'.
        const Parse result = skipping_ != Skip::none ? skipBody(pos_)
                             : *pos_ == '<'          ? parseMarkup()
                                                     : parseText();
        if (result == Parse::incomplete) {
            if (source_ended_) fail("the document ends in the middle of a tag", pos_);
            refill();
            continue;
        }
        // Left alone while a token is incomplete, so a declaration parsed again after a refill
        // still counts as the first thing. White space before it clears the flag, and the
        // declaration is then refused.
        at_document_start_ = false;
        if (result == Parse::skipped) continue;
        return current_;
    }
}

void XmlScanner::checkEndOfDocument() {
    // Tested before the open elements, as the unfinished comment or instruction is the more exact
    // cause.
    if (skipping_ != Skip::none)
        failAt(skipping_ == Skip::comment ? "the document ends inside a comment"
                                          : "the document ends inside a processing instruction",
               base_offset_ + static_cast<std::uint64_t>(end_ - buffer_.data()));
    if (!frames_.empty()) {
        const Frame& top = frames_.back();
        failAt("the document ends before the element <" +
                   names_.substr(top.name_begin, top.name_size) + "> is closed",
               base_offset_ + static_cast<std::uint64_t>(end_ - buffer_.data()));
    }
    if (!root_seen_)
        failAt("the document has no root element",
               base_offset_ + static_cast<std::uint64_t>(end_ - buffer_.data()));
}

// Returns the position after the name at p, or nullptr when the window ends before the name does:
// with "ro" at the end, "row" may still follow. Anything that cannot start a name throws.
const char* XmlScanner::scanName(const char* p) {
    if (!name_start[byte(p)]) {
        if (p == end_) return nullptr;
        fail("invalid name", p);
    }
    // Collects the bits of all bytes, so a pure ASCII name, with bit 7 clear, skips the UTF-8
    // check.
    unsigned seen = byte(p);
    const char* q = p + 1;
    while (name_char[byte(q)]) seen |= byte(q++);
    if (q == end_) return nullptr;
    if ((seen & 0x80) != 0 && !isValidXmlUtf8({p, static_cast<std::size_t>(q - p)}))
        fail("invalid UTF-8 in a name", p);
    return q;
}

// Tells the kinds of markup apart by the byte after '<'. For "<!", each candidate is refused only
// once enough bytes are in to rule it out; "<!-" at the end of the window is incomplete, not an
// error.
XmlScanner::Parse XmlScanner::parseMarkup() {
    const char* p = pos_ + 1;
    if (p == end_) return Parse::incomplete;
    switch (*p) {
        case '/':
            return parseEndTag();
        case '?':
            return parseProcessingInstruction();
        case '!': {
            if (const Match m = starts_with(p, end_, "!--"); m != Match::no)
                return m == Match::yes ? parseComment() : Parse::incomplete;
            if (const Match m = starts_with(p, end_, "![CDATA["); m != Match::no)
                return m == Match::yes ? parseCdata() : Parse::incomplete;
            if (const Match m = starts_with(p, end_, "!DOCTYPE"); m != Match::no) {
                if (m == Match::short_input) return Parse::incomplete;
                fail("a document type declaration (DTD) is not allowed", pos_);
            }
            fail("invalid markup after '<!'", pos_);
        }
        default:
            return parseStartTag();
    }
}

// Parses a whole start tag in two steps. First the names and raw values are gathered as views into
// the window, with no effect on the element stack, so returning incomplete at any point costs
// nothing but a second scan. Once the closing '>' is found, the values are decoded and openElement
// records the element.
XmlScanner::Parse XmlScanner::parseStartTag() {
    auto& raw = raw_attributes_;
    raw.clear();

    const char* name_begin = pos_ + 1;
    const char* q = scanName(name_begin);
    if (!q) return Parse::incomplete;
    const std::string_view qname(name_begin, static_cast<std::size_t>(q - name_begin));
    bool closes_itself = false;
    for (;;) {
        const char* before_space = q;
        while (isSpace(*q)) ++q;
        if (q == end_) return Parse::incomplete;
        if (*q == '>') {
            ++q;
            break;
        }
        if (*q == '/') {
            if (q + 1 == end_) return Parse::incomplete;
            if (q[1] != '>') fail("'/' not followed by '>' in a tag", q);
            closes_itself = true;
            q += 2;
            break;
        }
        // Refuses a tag such as <c r="A1"s="2">.
        if (q == before_space) fail("white space expected before an attribute", q);
        const char* attr_begin = q;
        q = scanName(q);
        if (!q) return Parse::incomplete;
        const std::string_view attr_name(attr_begin, static_cast<std::size_t>(q - attr_begin));
        while (isSpace(*q)) ++q;
        if (q == end_) return Parse::incomplete;
        if (*q != '=') fail("'=' expected after an attribute name", q);
        ++q;
        while (isSpace(*q)) ++q;
        if (q == end_) return Parse::incomplete;
        const char quote = *q;
        if (quote != '"' && quote != '\'') fail("attribute value without quotes", q);
        // One pass finds the closing quote and classifies the bytes before it; values are short,
        // so this beats a memchr call followed by a second pass. The NUL sentinel at end_
        // stops the loop as a control character.
        const char* value_begin = q + 1;
        const char* value_end = value_begin;
        bool plain = true;
        unsigned seen = 0;  // OR of the plain bytes: bit 7 tells of non-ASCII text
        for (;; ++value_end) {
            unsigned char c = byte(value_end);
            while (!value_stop[c]) {
                seen |= c;
                c = byte(++value_end);
            }
            if (c == static_cast<unsigned char>(quote)) break;
            switch (value_class[c]) {
                case k_plain:
                    continue;  // the other quote character
                case k_amp:
                // A reference, carriage return, tab or line feed means that the value differs from
                // its raw bytes and has to be decoded.
                case k_cr:
                case k_space:
                    plain = false;
                    continue;
                case k_lt:
                    fail("'<' in an attribute value", value_end);
                default:
                    // The sentinel at the window's end, so the closing quote may still come; a NUL
                    // elsewhere is an error in the document.
                    if (value_end == end_) return Parse::incomplete;
                    fail("a control character XML does not allow", value_end);
            }
        }
        const bool high = (seen & 0x80) != 0;
        const std::string_view raw_value(value_begin,
                                         static_cast<std::size_t>(value_end - value_begin));
        if (high && !isValidXmlUtf8(raw_value))
            fail("invalid UTF-8 in an attribute value", value_begin);
        for (const auto& earlier : raw)
            if (earlier.qname == attr_name) fail("an attribute appears twice", attr_begin);
        raw.push_back({attr_name, raw_value, plain});
        q = value_end + 1;
    }
    // Waits until the tag is complete, since an incomplete one is parsed again in any case.
    if (frames_.empty() && root_seen_) fail("content after the root element", pos_);

    // The tag is complete: decode values. Decoding never lengthens a value, so the storage is
    // reserved once and the views into it stay put.
    std::size_t total = 0;
    for (const auto& a : raw) total += a.raw.size();
    attribute_storage_.clear();
    // Without the reservation, growth while a later value is decoded would move the string and
    // leave the earlier views dangling.
    attribute_storage_.reserve(total);
    attributes_.clear();
    for (const auto& a : raw)
        attributes_.push_back({a.qname, a.plain ? a.raw : decodeAttribute(a.raw)});

    pos_ = q;
    openElement(qname);
    self_closing_ = closes_itself;
    pending_end_ = closes_itself;
    current_ = Token::start_element;
    return Parse::done;
}

// Appends the decoded value to attribute_storage_, which the values of one tag share, and returns
// the part just added. Needs the room that parseStartTag has reserved.
std::string_view XmlScanner::decodeAttribute(std::string_view raw) {
    const std::size_t begin = attribute_storage_.size();
    const char* p = raw.data();
    const char* end = p + raw.size();
    while (p < end) {
        const char c = *p;
        if (c == '&') {
            std::string_view problem;
            // What a reference yields is appended untouched: "&#10;" stays a line feed, while a
            // line feed written directly becomes a space.
            const char* after = decodeReference(p, end, attribute_storage_, problem);
            if (!after) fail(problem, p);
            p = after;
        } else if (c == '\r') {
            attribute_storage_.push_back(' ');
            // A carriage return and the line feed after it make one line end, hence one space.
            p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
        } else {
            attribute_storage_.push_back(c == '\t' || c == '\n' ? ' ' : c);
            ++p;
        }
    }
    return std::string_view(attribute_storage_).substr(begin);
}

// Searches from the newest binding back, so that an inner declaration hides an outer one of the
// same prefix.
int XmlScanner::resolve(std::string_view prefix, const char* at) const {
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
        if (it->prefix == prefix) return it->ns;
    // This prefix is bound without any declaration; nobody maps its namespace here, hence 0.
    if (prefix == "xml") return 0;
    // fail() always throws, which is why no return follows.
    fail("namespace prefix '" + std::string(prefix) + "' is not declared", at);
}

// Pushes the element whose tag parseStartTag has just read, after working out its namespace, and
// sets the name, local name and namespace id that the token shows. The frame remembers how many
// bindings there were before, so next() can take this element's own away again.
void XmlScanner::openElement(std::string_view qname) {
    const std::size_t bindings_before = bindings_.size();
    int default_ns = frames_.empty() ? 0 : frames_.back().default_ns;
    bool has_prefixed_attribute = false;
    // All declarations of the tag are gathered before any prefix is resolved, because in <x:a
    // xmlns:x="..."> the declaration comes after its first use.
    for (const auto& a : attributes_) {
        if (a.qname[0] != 'x' || a.qname.size() < 5 || a.qname.substr(0, 5) != "xmlns") {
            has_prefixed_attribute = has_prefixed_attribute || hasColon(a.qname);
        } else if (a.qname.size() == 5) {
            // Kept in the frame rather than among the bindings; children inherit it from their
            // parent's frame.
            default_ns = namespaceId(a.value);
        } else if (a.qname[5] == ':') {
            bindings_.push_back({std::string(a.qname.substr(6)), namespaceId(a.value)});
        } else {
            has_prefixed_attribute = has_prefixed_attribute || hasColon(a.qname);
        }
    }
    // pos_ has already moved past the tag, so the place of its '<' is worked out from the token's
    // offset.
    const char* at = buffer_.data() + (token_offset_ - base_offset_);
    std::size_t colon = 0;
    while (colon < qname.size() && qname[colon] != ':') ++colon;
    std::string_view local = qname;
    int ns;
    if (colon == qname.size()) {
        ns = default_ns;
    } else {
        // Refuses ":a", "a:" and "a:b:c".
        if (colon == 0 || colon + 1 == qname.size() ||
            qname.find(':', colon + 1) != std::string_view::npos)
            fail("invalid qualified name", at);
        ns = resolve(qname.substr(0, colon), at);
        local = qname.substr(colon + 1);
    }
    if (has_prefixed_attribute) {
        // The results are dropped: resolving merely refuses prefixes that were never declared.
        // Attributes keep their names as written, and findAttribute compares those.
        for (const auto& a : attributes_) {
            const auto c = a.qname.find(':');
            if (c != std::string_view::npos && a.qname.substr(0, c) != "xmlns")
                resolve(a.qname.substr(0, c), at);
        }
    }
    // Workbook parts nest a dozen levels deep; a limit keeps the element stack's memory bounded.
    if (frames_.size() == max_depth) fail("elements nested more than 1024 levels deep", at);
    root_seen_ = true;
    const std::size_t name_begin = names_.size();
    // Names of the open elements stand end to end in one string, and frames hold positions, not
    // views, as appending may move it. With "x:row" added at position 10, the name begins at 10,
    // has size 5, and its local part begins at 12.
    names_.append(qname);
    frames_.push_back({name_begin, qname.size(), name_begin + (qname.size() - local.size()),
                       bindings_before, ns, default_ns});
    const Frame& f = frames_.back();
    name_ = std::string_view(names_).substr(f.name_begin, f.name_size);
    local_ =
        std::string_view(names_).substr(f.local_begin, f.name_begin + f.name_size - f.local_begin);
    ns_ = ns;
}

// Matches the end tag against the innermost open element and reports its names from the frame. The
// frame itself stays until the next call of next().
XmlScanner::Parse XmlScanner::parseEndTag() {
    const char* name_begin = pos_ + 2;
    // Nearly always the end tag names the open element: compare with it directly (its name was
    // checked at the start tag) instead of scanning a name.
    const char* q = nullptr;
    if (!frames_.empty()) {
        const Frame& top = frames_.back();
        const char* expected = names_.data() + top.name_begin;
        // More bytes than the name must be there, so that the byte after it can be looked at too.
        if (static_cast<std::size_t>(end_ - name_begin) > top.name_size) {
            std::size_t i = 0;
            while (i < top.name_size && name_begin[i] == expected[i]) ++i;
            // The following byte must not continue the name, or "</rows>" would pass as the end of
            // "row".
            if (i == top.name_size && !name_char[byte(name_begin + i)]) q = name_begin + i;
        }
    }
    if (!q) q = scanName(name_begin);
    if (!q) return Parse::incomplete;
    const std::string_view qname(name_begin, static_cast<std::size_t>(q - name_begin));
    while (isSpace(*q)) ++q;
    if (q == end_) return Parse::incomplete;
    if (*q != '>') fail("'>' expected at the end of an end tag", q);
    if (frames_.empty()) fail("an end tag without its start tag", pos_);
    const Frame& top = frames_.back();
    name_ = std::string_view(names_).substr(top.name_begin, top.name_size);
    // Needed for names that came from scanName; after the direct comparison it holds anyway.
    if (name_ != qname)
        fail("the end tag does not match the start tag <" + std::string(name_) + ">", pos_);
    local_ = std::string_view(names_).substr(top.local_begin,
                                             top.name_begin + top.name_size - top.local_begin);
    ns_ = top.ns;
    self_closing_ = false;
    pos_ = q + 1;
    pop_pending_ = true;
    current_ = Token::end_element;
    return Parse::done;
}

// For bodies that are passed over: '<', '&' and ']' are fine there, so only control characters and
// broken UTF-8 are refused. The range must not end inside a character, or a good one would be
// taken for a broken one.
void XmlScanner::checkCharacters(const char* begin, const char* end) const {
    bool high = false;
    for (const char* p = begin; p < end; ++p) {
        const auto cls = value_class[byte(p)];
        if (cls == k_control) fail("a control character XML does not allow", p);
        high = high || cls == k_high;
    }
    if (high && !isValidXmlUtf8({begin, static_cast<std::size_t>(end - begin)}))
        fail("invalid UTF-8", begin);
}

XmlScanner::Parse XmlScanner::parseComment() {
    // Set before the body is read, so that next() comes back to skipBody after a refill instead of
    // looking for markup.
    skipping_ = Skip::comment;
    return skipBody(pos_ + 4);
}

// Skips a comment or instruction from body to its end, over as many calls as it takes. Either the
// end is found and pos_ moves behind it, or pos_ moves to the bytes that must be kept and the
// result is incomplete.
XmlScanner::Parse XmlScanner::skipBody(const char* body) {
    const bool comment = skipping_ == Skip::comment;
    const char* close = find(body, end_, comment ? "--" : "?>");
    // "--" ends a comment only with '>' after it, so that third byte must be in the window as
    // well.
    if (close && (!comment || close + 2 < end_)) {
        if (comment && close[2] != '>') fail("'--' inside a comment", close);
        checkCharacters(body, close);
        pos_ = close + (comment ? 3 : 2);
        skipping_ = Skip::none;
        return Parse::skipped;
    }
    // The end is not in the window yet: the bytes read so far are checked and dropped, all but
    // what may start the end ("-" or "?") and a character cut at the window's end, so a body of
    // any length costs a window's memory.
    const char* kept = close ? close : std::max(body, end_ - 1);
    kept = completeUtf8End(body, kept);
    // Checked before they are dropped, because the next attempt begins at kept and never sees them
    // again.
    checkCharacters(body, kept);
    pos_ = kept;
    return Parse::incomplete;
}

// An instruction is skipped, whatever its target; the XML declaration, which has the same shape,
// is checked for place, form and encoding. Any mix of upper and lower case is taken for a
// declaration, as XML reserves such names, and all but "xml" itself are then refused.
XmlScanner::Parse XmlScanner::parseProcessingInstruction() {
    const char* target_begin = pos_ + 2;
    const char* q = scanName(target_begin);
    if (!q) return Parse::incomplete;
    const std::string_view target(target_begin, static_cast<std::size_t>(q - target_begin));
    const bool is_declaration = target.size() == 3 && (target[0] | 0x20) == 'x' &&
                                (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l';
    if (!is_declaration) {
        // Skipped like a comment: its body is only checked.
        if (starts_with(q, end_, "?>") == Match::short_input) return Parse::incomplete;
        // White space or the end must follow the target.
        if (starts_with(q, end_, "?>") == Match::no && !isSpace(*q))
            fail("invalid processing instruction", q);
        skipping_ = Skip::instruction;
        return skipBody(q);
    }
    // Unlike other instructions a declaration has to be in the window whole, because its encoding
    // is read from it.
    const char* close = find(q, end_, "?>");
    if (!close) return Parse::incomplete;
    if (close != q && !isSpace(*q)) fail("invalid processing instruction", q);
    checkCharacters(q, close);
    if (target != "xml" || !at_document_start_ || root_seen_)
        fail("an XML declaration not at the start of the document", pos_);
    const auto encoding =
        declaredEncoding(std::string_view(q, static_cast<std::size_t>(close - q)));
    if (!encoding) fail("the XML declaration is not well-formed", pos_);
    if (!encoding->empty()) {
        std::string lower(*encoding);
        // Encoding names are compared without regard to case, so "UTF-8" and "utf-8" are the same.
        for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        const bool utf16_name = lower == "utf-16" || lower == "utf-16le" || lower == "utf-16be";
        // The declared name must agree with the bytes: a UTF-16 name is accepted only after a
        // UTF-16 byte-order mark, and then nothing else is. US-ASCII passes because it is a subset
        // of UTF-8.
        if (utf16_ ? !utf16_name : lower != "utf-8" && lower != "utf8" && lower != "us-ascii")
            fail("unsupported document encoding " + std::string(*encoding), pos_);
    }
    pos_ = close + 2;
    return Parse::skipped;
}

// Gives the section as a text token of its own, even next to ordinary text. Nothing is decoded but
// line ends, so "&amp;" stays five characters.
XmlScanner::Parse XmlScanner::parseCdata() {
    const char* body = pos_ + 9;
    const char* close = find(body, end_, "]]>");
    // The section is not handed out in parts: the window grows until it holds the end.
    if (!close) return Parse::incomplete;
    if (frames_.empty()) fail("character data outside the root element", pos_);
    bool has_cr = false;
    bool high = false;
    for (const char* v = body; v < close; ++v) {
        const auto cls = value_class[byte(v)];
        if (cls == k_cr)
            has_cr = true;
        else if (cls == k_control)
            fail("a control character XML does not allow", v);
        else if (cls == k_high)
            high = true;
    }
    const std::string_view raw(body, static_cast<std::size_t>(close - body));
    if (high && !isValidXmlUtf8(raw)) fail("invalid UTF-8 in character data", body);
    // Most sections need no copy; only a carriage return forces one, where "\r\n" and a lone "\r"
    // each become "\n".
    if (has_cr) {
        text_storage_.clear();
        for (const char* v = body; v < close; ++v) {
            if (*v == '\r') {
                text_storage_.push_back('\n');
                if (v + 1 < close && v[1] == '\n') ++v;
            } else {
                text_storage_.push_back(*v);
            }
        }
        // Valid until text_storage_ is used again, which a later token may do.
        text_ = text_storage_;
    } else {
        text_ = raw;
    }
    pos_ = close + 3;
    current_ = Token::text;
    return Parse::done;
}

// Gives the text up to the next '<', as a view of the window when no byte needs decoding. A long
// text may arrive as several tokens in a row, so a caller that wants all of it must join them.
XmlScanner::Parse XmlScanner::parseText() {
    // One pass to the next '<' that also classifies the bytes (cell texts are short). Inside an
    // element, a text that runs to the end of the window gives the part of it that is whole.
    const char* begin = pos_;
    const char* lt = begin;
    bool decode = false;
    unsigned seen = 0;  // OR of the plain bytes: bit 7 tells of non-ASCII text
    for (;; ++lt) {
        unsigned char c = byte(lt);
        while (!text_stop[c]) {
            seen |= c;
            c = byte(++lt);
        }
        switch (value_class[c]) {
            case k_amp:
            case k_cr:
                // Carries on with the loop; the reference itself is checked later, when the end of
                // the text is known.
                decode = true;
                continue;
            case k_bracket:
                // Reading ahead is safe: the NUL sentinel ends the comparison at end_.
                if (lt[1] == ']' && lt[2] == '>') fail("']]>' in text", lt);
                continue;
            case k_lt:
                break;
            default:
                // Only control characters come here, and the sentinel is one of them: at end_ it
                // marks the end of the window, anywhere else it is an error.
                if (lt != end_) fail("a control character XML does not allow", lt);
                if (!source_ended_) {
                    lt = wholeTextEnd(begin, lt);
                    // Nothing is whole yet, such as a lone "&am", so more bytes are needed.
                    // Outside the root, text is never handed out and simply waits for the next '<'
                    // or the end of the source.
                    if (lt == begin || frames_.empty()) return Parse::incomplete;
                }
                break;
        }
        break;
    }
    const bool high = (seen & 0x80) != 0;
    const std::string_view raw(begin, static_cast<std::size_t>(lt - begin));
    if (frames_.empty()) {
        // Between the prolog, the root and the end of the document there may be nothing but white
        // space.
        for (const char* v = begin; v < lt; ++v)
            if (!isSpace(*v))
                fail(root_seen_ ? "content after the root element" : "text before the root element",
                     v);
        pos_ = lt;
        return Parse::skipped;
    }
    if (high && !isValidXmlUtf8(raw)) fail("invalid UTF-8 in text", begin);
    if (decode) {
        text_storage_.clear();
        const char* v = begin;
        while (v < lt) {
            // Runs between references and carriage returns are copied in one go.
            const char* run = v;
            while (v < lt && *v != '&' && *v != '\r') ++v;
            text_storage_.append(run, static_cast<std::size_t>(v - run));
            if (v == lt) break;
            if (*v == '&') {
                std::string_view problem;
                // Bounded by lt, so a reference has to be closed within this text. A cut made by
                // wholeTextEnd never falls inside one.
                const char* after = decodeReference(v, lt, text_storage_, problem);
                if (!after) fail(problem, v);
                v = after;
            } else {
                text_storage_.push_back('\n');
                // "a\r\nb" and "a\rb" both come out as "a\nb".
                v += (v + 1 < lt && v[1] == '\n') ? 2 : 1;
            }
        }
        text_ = text_storage_;
    } else {
        text_ = raw;
    }
    pos_ = lt;
    current_ = Token::text;
    return Parse::done;
}

// Takes the name as written, prefix included, and returns nullptr when the tag lacks it. The
// pointer refers to the current tag's list, which the next start tag refills.
const XmlScanner::Attribute* XmlScanner::findAttribute(std::string_view qname) const {
    for (const auto& a : attributes_)
        if (a.qname == qname) return &a;
    return nullptr;
}

// To be called right after a start_element token; reads on until that element's end has been
// reported, checking everything inside as usual.
void XmlScanner::skipElement() {
    const std::size_t target = frames_.size();
    for (;;) {
        const Token t = next();
        // An end is reported while its frame is still on the stack. Skipping a row at depth 3, the
        // end of a cell in it shows 4 and the row's own end shows 3. A self-closing element ends
        // at the first call.
        if (t == Token::end_element && frames_.size() == target) return;
        // A piece may end inside the element, so this end has to stop the loop too.
        if (t == Token::end_of_document) return;
    }
}

}  // namespace tabulon::xlsx
