#pragma once
// Where each entry of a zip archive lies in the file, read from its central directory and its
// local headers. In a well-formed archive every entry's bytes are its own; entries that share
// bytes (many directory records pointing into one entry's data) are a zip bomb's shape, each
// read inflating the same data again.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace tabulon::xlsx {

// The bytes one entry takes: its local header and its compressed data.
struct ZipExtent {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// The extents of the entries in central-directory order; none when the end of the central
// directory or one of its records cannot be read. Moves the file's position.
std::optional<std::vector<ZipExtent>> readZipExtents(std::FILE* file);

// The indexes (in the order given) of two entries that share bytes, if any.
std::optional<std::pair<std::size_t, std::size_t>> overlappingEntries(
    const std::vector<ZipExtent>& extents);

}  // namespace tabulon::xlsx
