#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tabulon::xlsx::testing {

// The events of an XML document in one canonical text: <name a=v ...>, </name>, and runs of
// text joined as T[...]. Expat (the oracle) and our scanner must give the same text for every
// document expat accepts.
std::optional<std::string> eventsByExpat(const std::string& doc);  // nullopt: expat refuses it
// Throws XlsxError where the scanner refuses the document. piece: bytes per read of the source;
// window: the scanner's starting buffer.
std::string eventsByScanner(const std::string& doc, std::size_t piece = SIZE_MAX,
                            std::size_t window = 512 * 1024);

}  // namespace tabulon::xlsx::testing
