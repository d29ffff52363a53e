#pragma once
// A zip archive written front to back into a PackageFile: each entry's local header first,
// its deflated bytes streamed after it, its CRC-32 and sizes written back into the header when
// the entry ends, the central directory at the end. Entries, sizes or offsets beyond 32 bits
// take Zip64 records, and only those do: a small workbook is a plain zip.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "package_file.h"

namespace tabulon::workbook {

class ZipWriter {
  public:
    // zip64Above: the largest size or offset that still fits a 32-bit field; lower only to
    // exercise Zip64 on small archives.
    explicit ZipWriter(PackageFile& file, std::uint64_t zip64Above = 0xFFFFFFFEu);

    // Starts an entry of deflated data named name (ASCII).
    void beginEntry(std::string_view name);
    // Appends deflated bytes of the entry in work.
    void appendEntryData(std::string_view deflated);
    // Ends the entry in work: crc and uncompressedSize are of its content.
    void endEntry(std::uint32_t crc, std::uint64_t uncompressedSize);
    // Writes the central directory and the end records.
    void finish();

  private:
    struct Entry {
        std::string name;
        std::uint64_t headerOffset = 0;
        std::uint64_t dataOffset = 0;
        std::uint32_t crc = 0;
        std::uint64_t compressedSize = 0;
        std::uint64_t uncompressedSize = 0;
    };
    bool beyond32(std::uint64_t value) const { return value > zip64Above_; }

    PackageFile& file_;
    std::uint64_t zip64Above_;
    std::vector<Entry> entries_;
};

}  // namespace tabulon::workbook
