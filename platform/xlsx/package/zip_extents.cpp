/*
 * Works out from a zip file's own records which bytes each entry occupies, and finds two entries
 * whose bytes intersect. The end record gives the directory's entry count and offset, the central
 * records read in sequence from there give each entry's start and a provisional end, and the local
 * headers then push the ends out. The reading steps share the position of one FILE, so sequential
 * reads and seeks must not be mixed. The overlap search works on the finished extents alone and
 * touches no file.
 */
#include "package/zip_extents.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>

#include "file_seek.h"

namespace tabulon::xlsx {
namespace {

constexpr std::uint32_t end_signature = 0x06054b50;
constexpr std::uint32_t zip64_locator_signature = 0x07064b50;
constexpr std::uint32_t zip64_end_signature = 0x06064b50;
constexpr std::uint32_t central_signature = 0x02014b50;
constexpr std::uint32_t local_signature = 0x04034b50;
constexpr std::size_t end_size = 22;
constexpr std::size_t zip64_locator_size = 20;
constexpr std::size_t zip64_end_size = 56;
constexpr std::size_t central_size = 46;
constexpr std::size_t local_size = 30;
constexpr std::uint16_t zip64_extra_id = 0x0001;

// Goes from the last byte to the first, so the result does not depend on the host's byte order: 50
// 4b 05 06 gives 0x06054b50. A count above 8 would shift bytes out.
std::uint64_t littleEndian(const unsigned char* bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = count; i-- > 0;) value = value << 8 | bytes[i];
    return value;
}
std::uint16_t u16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(littleEndian(bytes, 2));
}
std::uint32_t u32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(littleEndian(bytes, 4));
}
std::uint64_t u64(const unsigned char* bytes) { return littleEndian(bytes, 8); }

// Offsets come from the file and may be near the 64-bit limit; a wrapped sum would put an entry's
// end before its begin and hide an overlap.
std::uint64_t saturatingSum(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

bool readAt(std::FILE* file, std::uint64_t offset, unsigned char* out, std::size_t count) {
    return files::seekTo(file, offset) == 0 && std::fread(out, 1, count, file) == count;
}

struct Directory {
    std::uint64_t entries = 0;
    std::uint64_t offset = 0;
};

// The end-of-central-directory record nearest the file's end whose comment reaches the end
// exactly (else the nearest at all), or the Zip64 record that its locator points to.
std::optional<Directory> findDirectory(std::FILE* file, std::uint64_t size) {
    constexpr std::uint64_t most_comment = 0xFFFF;
    // The comment length is a 16-bit field, so the record starts at most 22 + 65535 = 65557 bytes
    // before the file's end.
    const std::uint64_t tail_size = std::min<std::uint64_t>(size, end_size + most_comment);
    std::vector<unsigned char> tail(tail_size);
    if (tail.size() < end_size || !readAt(file, size - tail_size, tail.data(), tail.size()))
        return std::nullopt;
    std::optional<std::size_t> found;
    // Starts at the last place a whole record fits and also tries place 0: a 22-byte tail gives
    // only at = 0. The size check above keeps the subtraction from wrapping.
    for (std::size_t at = tail.size() - end_size + 1; at-- > 0;) {
        if (u32(&tail[at]) != end_signature) continue;
        if (!found) found = at;
        // The signature may also occur inside a comment. In a 100-byte tail, a record at 70 with
        // an 8-byte comment fits, as 70 + 22 + 8 = 100.
        if (at + end_size + u16(&tail[at + 20]) == tail.size()) {
            found = at;
            break;
        }
    }
    if (!found) return std::nullopt;
    const unsigned char* end = &tail[*found];
    const Directory plain{u16(end + 10), u32(end + 16)};
    // A Zip64 locator just before it points to the record of counts and offsets too large for it.
    const std::uint64_t end_offset = size - tail_size + *found;
    std::array<unsigned char, zip64_locator_size> locator{};
    if (end_offset < locator.size() ||
        !readAt(file, end_offset - locator.size(), locator.data(), locator.size()) ||
        u32(locator.data()) != zip64_locator_signature)
        return plain;
    std::array<unsigned char, zip64_end_size> zip64{};
    // Once a locator is found, the plain record is no fallback: its fields may hold only the
    // markers for values that did not fit.
    if (!readAt(file, u64(&locator[8]), zip64.data(), zip64.size()) ||
        u32(zip64.data()) != zip64_end_signature)
        return std::nullopt;
    return Directory{u64(&zip64[32]), u64(&zip64[48])};
}

// The Zip64 values a central record leaves to its extra field: compressed size and offset.
void readZip64Extra(std::string_view extra, bool uncompressed_in_extra, std::uint64_t& size,
                    bool size_in_extra, std::uint64_t& offset, bool offset_in_extra) {
    while (extra.size() >= 4) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(extra.data());
        const std::uint16_t id = u16(bytes);
        // Clamped to what is left, so that remove_prefix below cannot go past the end.
        const std::size_t length = std::min<std::size_t>(u16(bytes + 2), extra.size() - 4);
        if (id == zip64_extra_id) {
            std::size_t at = 4;
            // The block packs only the values whose central field holds the marker, in a fixed
            // order, so each one taken moves the next. With all three present, size is at byte 12
            // and offset at byte 20; with offset alone, it is at byte 4. A block too short leaves
            // the value as it was.
            const auto take = [&](std::uint64_t& value) {
                if (at + 8 > 4 + length) return;
                value = u64(bytes + at);
                at += 8;
            };
            std::uint64_t ignored = 0;
            if (uncompressed_in_extra) take(ignored);
            if (size_in_extra) take(size);
            if (offset_in_extra) take(offset);
            return;
        }
        extra.remove_prefix(4 + length);
    }
}

}  // namespace

std::optional<std::vector<ZipExtent>> readZipExtents(std::FILE* file) {
    const std::optional<std::uint64_t> size = files::sizeOf(file);
    if (!size) return std::nullopt;
    const std::optional<Directory> directory = findDirectory(file, *size);
    if (!directory || files::seekTo(file, directory->offset) != 0) return std::nullopt;
    // Every record takes at least its fixed part: a count beyond the file is no directory.
    if (directory->entries > *size / central_size) return std::nullopt;
    std::vector<ZipExtent> extents;
    extents.reserve(static_cast<std::size_t>(directory->entries));
    std::array<unsigned char, central_size> record{};
    std::string variable;
    for (std::uint64_t i = 0; i < directory->entries; ++i) {
        if (std::fread(record.data(), 1, record.size(), file) != record.size() ||
            u32(record.data()) != central_signature)
            return std::nullopt;
        std::uint64_t compressed = u32(&record[20]);
        std::uint64_t offset = u32(&record[42]);
        const std::size_t name_length = u16(&record[28]);
        const std::size_t extra_length = u16(&record[30]);
        const std::size_t comment_length = u16(&record[32]);
        // Name, extra field and comment are read together, which leaves the file position at the
        // next record.
        variable.resize(name_length + extra_length + comment_length);
        if (std::fread(variable.data(), 1, variable.size(), file) != variable.size())
            return std::nullopt;
        // The two marker tests are passed by value, settled before the call overwrites compressed
        // and offset through its references.
        readZip64Extra(std::string_view(variable).substr(name_length, extra_length),
                       u32(&record[24]) == 0xFFFFFFFF, compressed, compressed == 0xFFFFFFFF, offset,
                       offset == 0xFFFFFFFF);
        extents.push_back({offset, saturatingSum(offset, local_size + std::min<std::uint64_t>(
                                                                          compressed, *size))});
    }
    // The local header's own name and extra field come before the data.
    std::array<unsigned char, local_size> local{};
    // A separate pass, because these seeks would lose the place in the directory. An entry at 100
    // with 50 compressed bytes ends at 180 so far; a 10-byte name makes that 190. Without a
    // readable local header the provisional end stays.
    for (ZipExtent& extent : extents) {
        if (readAt(file, extent.begin, local.data(), local.size()) &&
            u32(local.data()) == local_signature)
            extent.end =
                saturatingSum(extent.end, std::uint64_t{u16(&local[26])} + u16(&local[28]));
    }
    return extents;
}

std::optional<std::pair<std::size_t, std::size_t>> overlappingEntries(
    const std::vector<ZipExtent>& extents) {
    std::vector<std::size_t> order(extents.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorts indexes rather than extents, so the result still names directory positions.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return extents[a].begin < extents[b].begin;
    });
    // Each entry must end before the next one in the file starts.
    for (std::size_t i = 1; i < order.size(); ++i) {
        const std::size_t before = order[i - 1];
        const std::size_t after = order[i];
        // Comparing neighbours is enough: an entry reaching into a later one also reaches into
        // whichever starts between them. Ends are exclusive, so 0-100 and 100-150 do not overlap,
        // while 100-150 and 120-200 do.
        if (extents[after].begin < extents[before].end)
            return std::pair{std::min(before, after), std::max(before, after)};
    }
    return std::nullopt;
}

}  // namespace tabulon::xlsx
