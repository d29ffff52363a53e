/*
 * Moves and measures C streams with the platform's large-offset calls, taking a file's size from
 * the position reached by seeking to its end.
 */
#include "file_seek.h"

namespace tabulon::files {

int seekTo(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<long long>(offset), SEEK_SET);
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
}

std::optional<std::uint64_t> sizeOf(std::FILE* file) {
#ifdef _WIN32
    if (_fseeki64(file, 0, SEEK_END) != 0) return std::nullopt;
    const long long size = _ftelli64(file);
#else
    if (fseeko(file, 0, SEEK_END) != 0) return std::nullopt;
    const off_t size = ftello(file);
#endif
    // A failed tell gives -1, which the cast would turn into a huge size.
    if (size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(size);
}

}  // namespace tabulon::files
