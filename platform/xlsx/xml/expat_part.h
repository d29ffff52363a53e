#pragma once

#include <string_view>

#include "base/byte_source.h"

namespace tabulon::xlsx {

// Receives the events of a small part parsed by expat with namespace processing. Names come as
// (namespace URI, local name); the URI is empty for names without a namespace.
class ExpatHandler {
  public:
    struct Attributes {
        const char** pairs;  // expat's name/value pairs, names as "uri\x01local" or "local"
        // The value of the attribute local in namespace uri (empty uri: no namespace).
        const char* find(std::string_view uri, std::string_view local) const;
        // The value of the attribute local in any of the given namespaces.
        const char* findAny(std::initializer_list<std::string_view> uris,
                            std::string_view local) const;
    };

    virtual ~ExpatHandler() = default;
    virtual void start(std::string_view uri, std::string_view local,
                       const Attributes& attributes) = 0;
    virtual void end(std::string_view uri, std::string_view local) { (void)uri, (void)local; }
    virtual void text(std::string_view text) { (void)text; }
};

// Parses a whole part. Throws XlsxError(malformed_xml) with the byte offset on any error; a
// document type declaration is refused (the package format forbids it; no entity expansion).
void parseWithExpat(ByteSource& source, ExpatHandler& handler);

}  // namespace tabulon::xlsx
