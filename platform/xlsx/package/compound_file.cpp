/*
 * Tells an OLE compound file by its first bytes and searches one for the UTF-16LE name of its
 * encryption stream, as a plain byte search that does not parse the directory.
 */
#include "package/compound_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace tabulon::xlsx {

bool isCompoundFileSignature(const unsigned char* first8) {
    static constexpr unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    return std::memcmp(first8, signature, sizeof signature) == 0;
}

bool compoundFileHoldsEncryptedPackage(std::FILE* file) {
    // Directory entry names are UTF-16LE.
    static constexpr std::string_view name{"E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28};
    std::rewind(file);
    std::vector<char> buffer(1 << 20);
    std::size_t kept = 0;
    for (;;) {
        // At most 27 bytes are kept, so the request is not zero and a count of 0 means the end of
        // the file or a read error.
        const std::size_t got = std::fread(buffer.data() + kept, 1, buffer.size() - kept, file);
        if (got == 0) return false;
        const std::string_view window(buffer.data(), kept + got);
        if (window.find(name) != std::string_view::npos) return true;
        // Keep the tail so that a name cut between two pieces is still found.
        kept = std::min(window.size(), name.size() - 1);
        std::memmove(buffer.data(), window.data() + window.size() - kept, kept);
    }
}

}  // namespace tabulon::xlsx
