/*
 * Reduces a document to one string of events by two routes, expat's callbacks and a loop pulling
 * tokens from XmlScanner, so that a test can compare the two with a plain string comparison. Both
 * routes fill the same Events collector. Character data gathers in pending_text until the next tag
 * or the end of the document flushes it, and each route adds the ">" itself once a start tag's
 * attributes are written.
 */
#include "xml_events.h"

#include <expat.h>

#include <cstdint>
#include <string_view>

#include "base/memory_source.h"
#include "xml/xml_scanner.h"

namespace tabulon::xlsx::testing {
namespace {

// Collects events into the canonical text.
struct Events {
    std::string out;
    // Both parsers may hand over one run of text in pieces, so it is joined here before it is
    // written. Comments and instructions cause no flush: "t<!-- c -->u" gives T[tu].
    std::string pending_text;
    void flush() {
        if (!pending_text.empty()) out += "T[" + pending_text + "]";
        pending_text.clear();
    }
    void start(std::string_view name) {
        flush();
        out += "<" + std::string(name);
    }
    void attribute(std::string_view name, std::string_view value) {
        out += " " + std::string(name) + "=" + std::string(value);
    }
    void end(std::string_view name) {
        flush();
        out += "</" + std::string(name) + ">";
    }
};

}  // namespace

std::optional<std::string> eventsByExpat(const std::string& doc) {
    Events events;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &events);
    XML_SetElementHandler(
        parser,
        [](void* data, const char* name, const char** attrs) {
            auto* e = static_cast<Events*>(data);
            e->start(name);
            // Expat passes names and values alternately in one array ended by a null pointer,
            // hence the step of two.
            for (; *attrs; attrs += 2) e->attribute(attrs[0], attrs[1]);
            e->out += ">";
        },
        [](void* data, const char* name) { static_cast<Events*>(data)->end(name); });
    XML_SetCharacterDataHandler(parser, [](void* data, const char* text, int size) {
        static_cast<Events*>(data)->pending_text.append(text, static_cast<std::size_t>(size));
    });
    // XML_TRUE marks this as the last piece, so a document that stops with an element still open
    // fails here.
    const bool ok =
        XML_Parse(parser, doc.data(), static_cast<int>(doc.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!ok) return std::nullopt;
    events.flush();
    return events.out;
}

std::string eventsByScanner(const std::string& doc, std::size_t piece, std::size_t window) {
    MemorySource source(doc, piece);
    XmlScanner xml(source, window);
    Events events;
    for (;;) {
        switch (xml.next()) {
            case XmlScanner::Token::start_element:
                events.start(xml.qname());
                for (const auto& a : xml.attributes()) events.attribute(a.qname, a.value);
                events.out += ">";
                break;
            case XmlScanner::Token::end_element:
                events.end(xml.qname());
                break;
            case XmlScanner::Token::text:
                events.pending_text += xml.text();
                break;
            case XmlScanner::Token::end_of_document:
                events.flush();
                return events.out;
        }
    }
}

}  // namespace tabulon::xlsx::testing
