/*
 * Picks the fopen variant that matches the platform's native path character type.
 */
#include "file_open.h"

namespace tabulon::xlsx {

std::FILE* open_file_for_reading(const std::filesystem::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

}  // namespace tabulon::xlsx
