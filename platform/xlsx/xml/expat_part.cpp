/*
 * Parses a part with expat and passes its events to an ExpatHandler, names split into URI and
 * local name. Callbacks reach the handler through a Context set as expat's user data; when one
 * fails, the cause is noted there and the parser stopped. parseWithExpat then sees XML_Parse fail
 * and throws the noted cause or, without one, expat's own error.
 */
#include "xml/expat_part.h"

#include <expat.h>

#include <cstring>
#include <exception>
#include <string>

#include "base/byte_buffer.h"
#include "base/xlsx_error.h"

namespace tabulon::xlsx {
namespace {

// XML 1.0 allows this control character nowhere in a document, so the first one in a name is the
// one expat put between URI and local name.
constexpr char separator = '\x01';

std::pair<std::string_view, std::string_view> splitName(const char* name) {
    const std::string_view full(name);
    const auto at = full.find(separator);
    if (at == std::string_view::npos) return {{}, full};
    return {full.substr(0, at), full.substr(at + 1)};
}

struct Context {
    ExpatHandler* handler;
    XML_Parser parser;
    bool doctype = false;
    std::exception_ptr error;  // thrown by a handler; exceptions never cross expat's C frames
};

template <typename F>
void guarded(Context* context, F&& f) {
    try {
        f();
    } catch (...) {
        // expat may still make a callback after a stop, such as the end of an empty element; the
        // first exception is the one worth reporting.
        if (!context->error) context->error = std::current_exception();
        XML_StopParser(context->parser, XML_FALSE);
    }
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attrs) {
    auto* context = static_cast<Context*>(data);
    guarded(context, [&] {
        const auto [uri, local] = splitName(name);
        context->handler->start(uri, local, ExpatHandler::Attributes{attrs});
    });
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
    auto* context = static_cast<Context*>(data);
    guarded(context, [&] {
        const auto [uri, local] = splitName(name);
        context->handler->end(uri, local);
    });
}

void XMLCALL onText(void* data, const XML_Char* text, int size) {
    auto* context = static_cast<Context*>(data);
    guarded(context, [&] { context->handler->text({text, static_cast<std::size_t>(size)}); });
}

void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* context = static_cast<Context*>(data);
    // After the stop expat's error code says merely that parsing was aborted, so this flag carries
    // the real cause to parseWithExpat.
    context->doctype = true;
    XML_StopParser(context->parser, XML_FALSE);
}

}  // namespace

const char* ExpatHandler::Attributes::find(std::string_view uri, std::string_view local) const {
    // Names and values alternate in expat's array, and a null pointer in a name's place ends it.
    for (const char** p = pairs; *p; p += 2) {
        const auto [u, l] = splitName(p[0]);
        if (u == uri && l == local) return p[1];
    }
    return nullptr;
}

const char* ExpatHandler::Attributes::findAny(std::initializer_list<std::string_view> uris,
                                              std::string_view local) const {
    // The order of uris is the order of preference when an element carries the attribute in
    // several of them.
    for (const auto uri : uris)
        if (const char* value = find(uri, local)) return value;
    return nullptr;
}

void parseWithExpat(ByteSource& source, ExpatHandler& handler) {
    XML_Parser parser = XML_ParserCreateNS(nullptr, separator);
    if (!parser) throw std::bad_alloc();
    Context context{&handler, parser, false, nullptr};
    XML_SetUserData(parser, &context);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    XML_SetStartDoctypeDeclHandler(parser, onDoctype);
    ByteBuffer buffer(64 * 1024);
    try {
        for (;;) {
            const std::size_t got = source.read(buffer.data(), buffer.size());
            // The empty read is handed on as the final chunk: not until then can expat report a
            // document that ends too early.
            if (XML_Parse(parser, buffer.data(), static_cast<int>(got), got == 0) !=
                XML_STATUS_OK) {
                // Tested first, since a handler's exception also makes XML_Parse fail.
                if (context.error) std::rethrow_exception(context.error);
                const auto offset = static_cast<std::uint64_t>(XML_GetCurrentByteIndex(parser));
                const std::string what = context.doctype
                                             ? "a document type declaration (DTD) is not allowed"
                                             : XML_ErrorString(XML_GetErrorCode(parser));
                throw malformed_xml(what, offset);
            }
            if (got == 0) break;
        }
    } catch (...) {
        // The parser is a C object without a destructor; failures of the source, the XML and the
        // handler all pass here.
        XML_ParserFree(parser);
        throw;
    }
    XML_ParserFree(parser);
}

}  // namespace tabulon::xlsx
