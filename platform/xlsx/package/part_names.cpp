/*
 * Computes part names by string handling alone, without looking into the archive. A relationship
 * target is decoded first, then joined to the source part's folder, then split at slashes and
 * rebuilt, so that escapes such as %2E%2E count as dot segments too.
 */
#include "package/part_names.h"

#include <vector>

namespace tabulon::xlsx {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits: "%20" gives 2 * 16 + 0 = 32, a space, while a cut or
        // malformed one is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i] == '\\' ? '/' : text[i]);
        }
    }
    return out;
}

}  // namespace

std::string relationshipsPartOf(std::string_view part) {
    const auto slash = part.rfind('/');
    const std::string_view folder =
        slash == std::string_view::npos ? "" : part.substr(0, slash + 1);
    const std::string_view name = slash == std::string_view::npos ? part : part.substr(slash + 1);
    // An empty part name gives "_rels/.rels", the relationships of the package itself.
    return std::string(folder) + "_rels/" + std::string(name) + ".rels";
}

std::string resolveTarget(std::string_view source_part, std::string_view target) {
    const std::string decoded = percentDecoded(target);
    std::string joined;
    if (!decoded.empty() && decoded.front() == '/') {
        joined = decoded;
    } else {
        const auto slash = source_part.rfind('/');
        if (slash != std::string_view::npos) joined = std::string(source_part.substr(0, slash + 1));
        joined += decoded;
    }
    // Views into `joined`, which must stay unchanged until `out` is built.
    std::vector<std::string_view> segments;
    std::string_view rest(joined);
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            // From "xl/worksheets/sheet1.xml", "../media/a.png" gives "xl/media/a.png"; a ".." at
            // the root has no effect.
            if (!segments.empty()) segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    std::string out;
    for (const auto segment : segments) {
        if (!out.empty()) out.push_back('/');
        out += segment;
    }
    return out;
}

}  // namespace tabulon::xlsx
