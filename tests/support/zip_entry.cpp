/*
 * Looks up one member by its exact name with libzip and reads it into memory. Every failure on the
 * way, from opening the archive to a short read, ends in nullopt, so a caller cannot tell them
 * apart.
 */
#include "zip_entry.h"

#include <zip.h>

#include <memory>

namespace tabulon::testdoubles {

std::optional<std::string> readZipEntry(const std::string& archive, const std::string& member) {
    int error = 0;
    // Declared before the member's handle, hence destroyed after it: the member is closed while
    // its archive is still open.
    std::unique_ptr<zip_t, decltype(&zip_discard)> zip(
        zip_open(archive.c_str(), ZIP_RDONLY, &error), &zip_discard);
    if (!zip) return std::nullopt;
    zip_stat_t info;
    if (zip_stat(zip.get(), member.c_str(), 0, &info) != 0) return std::nullopt;
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen(zip.get(), member.c_str(), 0),
                                                            &zip_fclose);
    if (!file) return std::nullopt;
    std::string bytes(static_cast<size_t>(info.size), '\0');
    if (zip_fread(file.get(), bytes.data(), info.size) != static_cast<zip_int64_t>(info.size))
        return std::nullopt;
    return bytes;
}

}  // namespace tabulon::testdoubles
