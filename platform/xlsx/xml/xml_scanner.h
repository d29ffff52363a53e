#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_buffer.h"
#include "base/byte_source.h"

namespace tabulon::xlsx {

// A streaming pull tokenizer for UTF-8 XML documents, built for the large parts of a workbook
// (worksheets, shared strings), where a general parser costs most of the conversion's time.
// It checks well-formedness as it goes: names, attribute syntax and quoting, entity and
// character references, CDATA sections, comments, processing instructions, matching end tags,
// one root element, namespace prefixes bound, UTF-8 valid (non-ASCII characters in names are
// taken as they come, without checking them against XML's list of name characters). A part in
// UTF-16 (marked by its byte-order mark) is read through a converter to UTF-8; byte offsets then
// count UTF-8 bytes. Anything else, and any document that ends early, throws
// XlsxError(malformed_xml) with the byte offset. Documents with a DTD are refused: the package
// format forbids them, and refusing them rules out entity expansion.
//
// Comments and processing instructions are skipped. A self-closing element gives a start token
// and then an end token. Text may come in several consecutive text tokens (around CDATA sections
// and comments, and in window-sized pieces of a long text, so that a text of any length costs a
// window's memory). Every view returned stays valid until the next call of next().
class XmlScanner {
  public:
    enum class Token : std::uint8_t { start_element, end_element, text, end_of_document };

    struct Attribute {
        std::string_view qname;  // as written, with any prefix
        std::string_view value;  // entity references decoded, white space normalized
    };

    explicit XmlScanner(ByteSource& source, std::size_t window = 512 * 1024);

    // The open elements and namespace bindings after the start token of an element that is not
    // self-closing: what a scanner needs to read a later piece of the same document that starts
    // where the same elements are open.
    struct Context;
    Context context() const;
    // A scanner over a piece of a document that starts at byte offset of it with context open
    // (no byte-order mark, no prologue). Offsets count from the document's start.
    XmlScanner(ByteSource& source, const Context& context, std::uint64_t offset,
               std::size_t window = 512 * 1024);
    // From here on, the end of the bytes with exactly depth elements open (and no comment or
    // instruction unfinished) is an end_of_document token rather than a failure: the end of a
    // piece, not of the document.
    void endPieceAtDepth(std::size_t depth) { piece_depth_ = depth; }

    // Elements whose prefix (or the default namespace) resolves to uri report id from ns().
    void mapNamespace(std::string_view uri, int id);

    Token next();

    // Current element (start or end token).
    std::string_view qname() const { return name_; }
    std::string_view localName() const { return local_; }
    int ns() const { return ns_; }
    bool selfClosing() const { return self_closing_; }
    // Attributes of the current start token, in document order.
    std::span<const Attribute> attributes() const { return attributes_; }
    // The value of the unprefixed attribute with this name, or nullptr-data view when absent.
    const Attribute* findAttribute(std::string_view qname) const;

    // Current text token, references decoded and line ends normalized.
    std::string_view text() const { return text_; }

    // Byte offset in the document where the current token starts.
    std::uint64_t offset() const { return token_offset_; }
    // Number of open elements (the current start token's element included).
    std::size_t depth() const { return frames_.size(); }

    // After a start token: consumes everything up to and including the element's end token.
    void skipElement();

  private:
    struct Frame {
        std::size_t name_begin;  // in names_
        std::size_t name_size;
        std::size_t local_begin;
        std::size_t bindings_before;
        int ns;
        int default_ns;  // of unprefixed names inside the element
    };
    struct Binding {  // of a prefix; the default namespace is kept per frame
        std::string prefix;
        int ns;
    };
    struct NamespaceId {
        std::string uri;
        int id;
    };
    enum class Parse : std::uint8_t { done, skipped, incomplete };
    enum class Skip : std::uint8_t { none, comment, instruction };
    struct RawAttribute {
        std::string_view qname;
        std::string_view raw;
        bool plain;  // no reference or white space to normalize
    };

    Parse parseMarkup();
    Parse parseText();
    Parse parseStartTag();
    Parse parseEndTag();
    Parse parseComment();
    // Goes on through a comment's or processing instruction's body from body (skipping_ says
    // which): skipped once its end is read, else incomplete with the read part dropped.
    Parse skipBody(const char* body);
    Parse parseProcessingInstruction();
    Parse parseCdata();

    const char* scanName(const char* p);  // nullptr when incomplete
    void openElement(std::string_view qname);
    void checkEndOfDocument();
    // Fails unless [begin, end) holds only characters XML allows (comments, instructions).
    void checkCharacters(const char* begin, const char* end) const;
    bool refill();
    [[noreturn]] void fail(std::string_view what, const char* at) const;
    [[noreturn]] void failAt(std::string_view what, std::uint64_t offset) const;
    std::string_view decodeAttribute(std::string_view raw);
    int resolve(std::string_view prefix, const char* at) const;
    int namespaceId(std::string_view uri) const;

    ByteSource* source_;
    std::unique_ptr<ByteSource> utf16_;  // converter in front of the part when it is UTF-16
    ByteBuffer buffer_;  // window; one byte past the data always holds a NUL sentinel
    std::size_t limit_;
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    std::uint64_t base_offset_ = 0;  // document offset of buffer_[0]
    std::uint64_t token_offset_ = 0;
    bool source_ended_ = false;
    bool at_document_start_ = true;
    bool root_seen_ = false;
    bool bom_checked_ = false;
    bool pending_end_ = false;    // a self-closing element's end token is due
    Skip skipping_ = Skip::none;  // inside the body of a comment or instruction being skipped
    bool pop_pending_ = false;    // the last end token's element leaves the stack on next()
    Token current_ = Token::end_of_document;

    std::string_view name_;
    std::string_view local_;
    int ns_ = 0;
    bool self_closing_ = false;
    std::vector<RawAttribute> raw_attributes_;
    std::vector<Attribute> attributes_;
    std::string attribute_storage_;
    std::string_view text_;
    std::string text_storage_;

    std::vector<Frame> frames_;
    std::string names_;
    std::vector<Binding> bindings_;
    std::vector<NamespaceId> namespace_ids_;
    std::size_t piece_depth_ = SIZE_MAX;

  public:
    struct Context {
        std::vector<Frame> frames;
        std::string names;
        std::vector<Binding> bindings;
        std::vector<NamespaceId> namespace_ids;
    };
};

}  // namespace tabulon::xlsx
