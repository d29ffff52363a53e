/*
 * Delivers one named stream of an OLE compound file to a callback without holding the whole stream
 * in memory. Construction measures the file, checks the header and loads the sector allocation
 * table; read() then loads the directory, picks a stream entry by name and passes on its bytes one
 * sector or one 64-byte mini sector at a time. The directory, the mini allocation table and the
 * streams are all found by walking chains through the shared allocation table, so that table has
 * to be complete first.
 */
#include "package/compound_file_stream.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "base/xlsx_error.h"

namespace tabulon::xlsx {

namespace {

constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kDirectoryEntrySize = 128;
constexpr std::size_t kHeaderTableEntries = 109;
constexpr std::uint8_t kStreamEntry = 2;

// Byte offsets past 2 GiB, where `long` has 32 bits (Windows).
bool seekTo(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

std::optional<std::uint64_t> sizeOf(std::FILE* file) {
#ifdef _WIN32
    if (_fseeki64(file, 0, SEEK_END) != 0) return std::nullopt;
    const long long end = _ftelli64(file);
#else
    if (fseeko(file, 0, SEEK_END) != 0) return std::nullopt;
    const off_t end = ftello(file);
#endif
    if (end < 0) return std::nullopt;
    return static_cast<std::uint64_t>(end);
}

[[noreturn]] void damaged(const std::string& cause) {
    throw XlsxError(ErrorKind::corrupt_archive, "damaged compound file: " + cause);
}

// Little-endian whatever the host. The casts come before the shifts so that a top byte of 0x80 or
// more does not shift into the sign of an int. Bytes 00 10 00 00 give 4096.
std::uint32_t u32(const unsigned char* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
std::uint16_t u16(const unsigned char* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

class CompoundFile {
  public:
    explicit CompoundFile(std::FILE* file) : file_(file) {
        const std::optional<std::uint64_t> size = sizeOf(file_);
        if (!size) damaged("cannot find its size");
        fileSize_ = *size;
        unsigned char header[kHeaderSize];
        readAt(0, header, sizeof header, "the header");
        const unsigned shift = u16(header + 30);
        const unsigned miniShift = u16(header + 32);
        // Sector sizes are stored as powers of two: 9 means 512 bytes, 12 means 4096, and 6 means
        // mini sectors of 64. Refusing other values here keeps the shifts below in range and makes
        // mini sectors fit evenly into a sector.
        if ((shift != 9 && shift != 12) || miniShift != 6)
            damaged("sector size 2^" + std::to_string(shift));
        sectorSize_ = std::size_t{1} << shift;
        miniSectorSize_ = std::size_t{1} << miniShift;
        miniStreamCutoff_ = u32(header + 56);
        firstDirectorySector_ = u32(header + 48);
        firstMiniTableSector_ = u32(header + 60);
        readAllocationTable(header);
    }

    std::string read(std::initializer_list<std::u16string_view> names,
                     const std::function<void(std::string_view)>& take) {
        // The directory is searched in its own order, so the first matching entry wins whatever
        // the order of `names`.
        const std::vector<unsigned char> directory = chainBytes(firstDirectorySector_, "directory");
        if (directory.size() < kDirectoryEntrySize) damaged("no root entry in the directory");
        for (std::size_t at = 0; at + kDirectoryEntrySize <= directory.size();
             at += kDirectoryEntrySize) {
            const unsigned char* entry = directory.data() + at;
            if (entry[66] != kStreamEntry) continue;
            const std::u16string name = entryName(entry);
            if (std::none_of(names.begin(), names.end(),
                             [&](std::u16string_view wanted) { return sameName(name, wanted); }))
                continue;
            std::uint64_t size = u32(entry + 120);
            // With 512-byte sectors the upper half of the size field is not part of the size and
            // is ignored.
            if (sectorSize_ > 512) size |= static_cast<std::uint64_t>(u32(entry + 124)) << 32;
            const std::string utf8 = asciiOf(name);
            try {
                // With a cutoff of 4096, a stream of 4000 bytes comes from the mini stream and one
                // of 4096 bytes from ordinary sectors.
                if (size < miniStreamCutoff_)
                    readMiniStream(directory.data(), u32(entry + 116), size, take);
                else
                    readChain(u32(entry + 116), size, "stream", take);
            } catch (XlsxError& e) {
                // Caught by reference, so the bare throw passes on the same object with the part
                // added, whether it came from this class or from `take`.
                e.withPart(utf8 + " stream");
                throw;
            }
            return utf8;
        }
        damaged("no workbook stream");
    }

  private:
    void readAt(std::uint64_t offset, void* into, std::size_t size, const std::string& what) {
        // Sector numbers have 32 bits and sectors at most 4096 bytes, so offset + size cannot wrap
        // around in 64 bits.
        if (offset + size > fileSize_ || !seekTo(file_, offset) ||
            std::fread(into, 1, size, file_) != size)
            damaged(what + " lies past the end of the file");
    }

    void readSector(std::uint32_t sector, unsigned char* into, const std::string& what) {
        // The header takes the place of one sector before sector 0, hence the + 1: with 512-byte
        // sectors, sector 3 starts at byte 2048.
        readAt((static_cast<std::uint64_t>(sector) + 1) * sectorSize_, into, sectorSize_,
               what + " (sector " + std::to_string(sector) + ")");
    }

    // The allocation table's sectors are listed in the header (the first 109) and in a chain
    // of extension sectors, each ending with the number of the next.
    void readAllocationTable(const unsigned char* header) {
        const std::uint32_t tableSectors = u32(header + 44);
        std::vector<std::uint32_t> listed;
        for (std::size_t i = 0; i < kHeaderTableEntries && listed.size() < tableSectors; ++i)
            listed.push_back(u32(header + 76 + 4 * i));
        std::uint32_t extension = u32(header + 68);
        std::vector<unsigned char> sector(sectorSize_);
        const std::size_t perSector = sectorSize_ / 4;
        // An extension of 512 bytes lists 127 table sectors and one link. For 300 table sectors
        // the header gives 109, the first extension 127 and the second 64. The count in `seen`
        // ends a chain of extensions that runs in a circle.
        for (std::uint32_t seen = 0; listed.size() < tableSectors; ++seen) {
            if (extension == kEndOfChain || extension == kFree || seen > sectorsInFile())
                damaged("the allocation table lists fewer sectors than its header says");
            readSector(extension, sector.data(), "the allocation table's extension");
            for (std::size_t i = 0; i + 1 < perSector && listed.size() < tableSectors; ++i)
                listed.push_back(u32(sector.data() + 4 * i));
            extension = u32(sector.data() + sectorSize_ - 4);
        }
        if (tableSectors > sectorsInFile()) damaged("an allocation table larger than the file");
        table_.reserve(listed.size() * perSector);
        // The order matters: the entries are joined so that table_[n] belongs to sector n and
        // holds the number of the sector after it.
        for (std::uint32_t number : listed) {
            readSector(number, sector.data(), "the allocation table");
            for (std::size_t i = 0; i < perSector; ++i)
                table_.push_back(u32(sector.data() + 4 * i));
        }
    }

    std::uint64_t sectorsInFile() const { return fileSize_ / sectorSize_; }

    // The sectors of the chain that starts at `first`, in order; a loop or a number outside the
    // table is damage.
    std::vector<std::uint32_t> chain(std::uint32_t first, const std::vector<std::uint32_t>& table,
                                     const std::string& what) const {
        std::vector<std::uint32_t> sectors;
        // A table of {2, end, 1, free} and a start at 0 give 0, 2, 1. The bounds check comes
        // before the lookup in the loop's step. Once the list is as long as the table, one more
        // sector must be a repeat, hence a loop. A start at kEndOfChain gives an empty list.
        for (std::uint32_t at = first; at != kEndOfChain; at = table[at]) {
            if (at >= table.size()) damaged("the " + what + " chain leaves its table");
            if (sectors.size() >= table.size()) damaged("the " + what + " chain loops");
            sectors.push_back(at);
        }
        return sectors;
    }

    std::vector<unsigned char> chainBytes(std::uint32_t first, const std::string& what) {
        std::vector<unsigned char> bytes;
        for (std::uint32_t sector : chain(first, table_, what)) {
            bytes.resize(bytes.size() + sectorSize_);
            // The target address is worked out after the resize, which may move the buffer. The
            // result consists of whole sectors, so its end may hold unused entries.
            readSector(sector, bytes.data() + bytes.size() - sectorSize_, "the " + what);
        }
        return bytes;
    }

    void readChain(std::uint32_t first, std::uint64_t size, const std::string& what,
                   const std::function<void(std::string_view)>& take) {
        const std::vector<std::uint32_t> sectors = chain(first, table_, what);
        // Checked before the first call of `take`, so a chain that is too short delivers nothing.
        // Spare sectors at the end are left unread: 5000 bytes in 512-byte sectors use ten, the
        // last for 392 bytes.
        if (static_cast<std::uint64_t>(sectors.size()) * sectorSize_ < size)
            damaged("the " + what + " is shorter than its recorded size");
        // Reused for each sector, so the view given to `take` keeps its contents during that call
        // alone.
        std::vector<unsigned char> sector(sectorSize_);
        for (std::uint32_t number : sectors) {
            if (size == 0) break;
            readSector(number, sector.data(), "the " + what);
            const std::size_t used =
                static_cast<std::size_t>(std::min<std::uint64_t>(size, sectorSize_));
            take(std::string_view(reinterpret_cast<const char*>(sector.data()), used));
            size -= used;
        }
    }

    // A small stream lies in 64-byte pieces of the mini stream, which is the root entry's own
    // stream; the mini allocation table chains the pieces.
    void readMiniStream(const unsigned char* root, std::uint32_t first, std::uint64_t size,
                        const std::function<void(std::string_view)>& take) {
        const std::vector<unsigned char> miniBytes =
            chainBytes(firstMiniTableSector_, "mini allocation table");
        std::vector<std::uint32_t> miniTable;
        for (std::size_t at = 0; at + 4 <= miniBytes.size(); at += 4)
            miniTable.push_back(u32(miniBytes.data() + at));
        const std::vector<std::uint32_t> container = chain(u32(root + 116), table_, "mini stream");
        // Numbers in this chain count 64-byte pieces and are looked up in the mini table, while
        // `container` lists ordinary sectors.
        const std::vector<std::uint32_t> pieces = chain(first, miniTable, "stream");
        if (static_cast<std::uint64_t>(pieces.size()) * miniSectorSize_ < size)
            damaged("the stream is shorter than its recorded size");
        std::vector<unsigned char> piece(miniSectorSize_);
        for (std::uint32_t number : pieces) {
            if (size == 0) break;
            // Piece 20 starts at byte 1280 of the mini stream: with 512-byte sectors, that is byte
            // 256 of the sector in container[2]. Since 64 divides both sector sizes, a piece lies
            // within one sector.
            const std::uint64_t offset = static_cast<std::uint64_t>(number) * miniSectorSize_;
            const std::size_t sector = static_cast<std::size_t>(offset / sectorSize_);
            if (sector >= container.size()) damaged("the stream leaves the mini stream");
            readAt((static_cast<std::uint64_t>(container[sector]) + 1) * sectorSize_ +
                       offset % sectorSize_,
                   piece.data(), miniSectorSize_, "the mini stream");
            const std::size_t used =
                static_cast<std::size_t>(std::min<std::uint64_t>(size, miniSectorSize_));
            take(std::string_view(reinterpret_cast<const char*>(piece.data()), used));
            size -= used;
        }
    }

    static std::u16string entryName(const unsigned char* entry) {
        // The recorded length is in bytes and includes the closing zero; the name field has 64
        // bytes, so a larger value is cut to that. "Workbook" records 18 and the loop stops at the
        // zero at byte 16.
        const std::size_t bytes = std::min<std::size_t>(u16(entry + 64), 64);
        std::u16string name;
        for (std::size_t i = 0; i + 1 < bytes; i += 2) {
            const char16_t unit = u16(entry + i);
            if (unit == 0) break;
            name.push_back(unit);
        }
        return name;
    }

    static char16_t lower(char16_t unit) {
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
    }
    static bool sameName(std::u16string_view a, std::u16string_view b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(),
                          [](char16_t x, char16_t y) { return lower(x) == lower(y); });
    }
    static std::string asciiOf(std::u16string_view name) {
        std::string text;
        for (char16_t unit : name) text += unit < 0x80 ? static_cast<char>(unit) : '?';
        return text;
    }

    std::FILE* file_;
    std::uint64_t fileSize_ = 0;
    std::size_t sectorSize_ = 512;
    std::size_t miniSectorSize_ = 64;
    std::uint64_t miniStreamCutoff_ = 4096;
    std::uint32_t firstDirectorySector_ = kEndOfChain;
    std::uint32_t firstMiniTableSector_ = kEndOfChain;
    std::vector<std::uint32_t> table_;
};

}  // namespace

std::string readCompoundFileStream(std::FILE* file,
                                   std::initializer_list<std::u16string_view> names,
                                   const std::function<void(std::string_view)>& take) {
    return CompoundFile(file).read(names, take);
}

}  // namespace tabulon::xlsx
