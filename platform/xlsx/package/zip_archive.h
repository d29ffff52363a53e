#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/byte_source.h"
#include "package/zip_extents.h"

struct zip;

namespace tabulon::xlsx {

// The zip archive of a workbook, read-only. Entries are looked up by part name the way Excel
// does: letter case ignored, backslashes taken as slashes, a leading slash ignored.
class ZipArchive {
  public:
    // Throws XlsxError: cannot_open, password_protected (an encrypted workbook is an OLE compound
    // file, not a zip), not_a_workbook, corrupt_archive (also for entries that share bytes of
    // the file).
    explicit ZipArchive(const std::filesystem::path& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The entry of a part name ("xl/workbook.xml"), if present.
    std::optional<std::uint64_t> find(std::string_view part_name) const;
    std::uint64_t entryCount() const;
    // The entry's name as stored.
    std::string entryName(std::uint64_t index) const;
    // Decompressed size as recorded in the central directory.
    std::uint64_t recordedSize(std::uint64_t index) const;
    // The most bytes the entry can decompress to, whatever its header claims: deflate cannot
    // expand data more than 1032-fold.
    std::uint64_t sizeBound(std::uint64_t index) const;
    // A stream of the entry's decompressed bytes; checks the CRC-32 and the size at its end.
    std::unique_ptr<ByteSource> open(std::uint64_t index) const;

    // The form under which part names are compared.
    static std::string normalizedName(std::string_view name);

  private:
    // Why the archive is damaged, when its entries do not each have bytes of their own in the
    // file (extents as readZipExtents gives them).
    std::optional<std::string> overlapDamage(
        const std::optional<std::vector<ZipExtent>>& extents) const;

    zip* archive_ = nullptr;
    std::unordered_map<std::string, std::uint64_t> index_by_name_;
};

}  // namespace tabulon::xlsx
