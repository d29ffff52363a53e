/*
 * Builds a small .xls file in memory from nothing but a row count. workbookStream lays out the
 * BIFF records, and biff8Workbook wraps them in a compound file as header, allocation table,
 * directory and stream, in that order and each starting on a sector boundary. biff8WorkbookStream
 * goes the other way and relies on that layout: it finds the stream through the header and the
 * directory's second entry.
 */
#include "biff8_workbook.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "biff_records.h"

namespace tabulon::testdoubles {

namespace {

constexpr std::size_t kSector = 512;
// Marks an unused sector in the allocation table, and in a directory entry the absence of a
// sibling or child.
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kTableSector = 0xFFFFFFFD;

void setU32(std::string& out, std::size_t at, std::uint32_t value) {
    std::string bytes;
    putU32(bytes, value);
    out.replace(at, 4, bytes);
}

std::string bof(std::uint16_t substream) {
    std::string data;
    putU16(data, 0x0600);  // BIFF8
    putU16(data, substream);
    putU16(data, 0x0DBB);  // build
    putU16(data, 0x07CC);  // year
    putU32(data, 0);
    putU32(data, 0x06);
    return data;
}

// The Workbook stream: globals (BOF, CODEPAGE, a cell format, one BOUNDSHEET8 pointing at the
// sheet, EOF), then the sheet (BOF, DIMENSIONS, NUMBER and LABEL cells of each row, EOF).
std::string workbookStream(int rows) {
    // Cells refer to formats by index, and the rows below use index 15, so sixteen XF records must
    // come first.
    std::string globals;
    record(globals, 0x0809, bof(0x0005));
    std::string codepage;
    putU16(codepage, 1200);  // UTF-16
    record(globals, 0x0042, codepage);
    std::string xf(20, '\0');
    for (int i = 0; i < 16; ++i) record(globals, 0x00E0, xf);
    // Skips the record's own number and length (4 bytes), so this is the place of the sheet
    // offset, the first field of the entry's data.
    const std::size_t sheetOffsetAt = globals.size() + 4;
    std::string sheetEntry;
    putU32(sheetEntry, 0);       // the sheet's BOF, set below
    putU16(sheetEntry, 0x0000);  // visible worksheet
    // The length of "Sheet1" in characters; it must change with the name.
    sheetEntry += static_cast<char>(6);
    sheetEntry += '\0';  // compressed (Latin-1) name
    sheetEntry += "Sheet1";
    record(globals, 0x0085, sheetEntry);
    record(globals, 0x000A, "");

    std::string stream = globals;
    // The sheet's offset counts from the start of the stream and is known only once the globals
    // are complete, EOF included.
    setU32(stream, sheetOffsetAt, static_cast<std::uint32_t>(stream.size()));
    record(stream, 0x0809, bof(0x0010));
    std::string dimensions;
    putU32(dimensions, 0);
    // The end of the row range is exclusive, as is the column end 2 below, which covers columns A
    // and B.
    putU32(dimensions, static_cast<std::uint32_t>(rows));
    putU16(dimensions, 0);
    putU16(dimensions, 2);
    putU16(dimensions, 0);
    record(stream, 0x0200, dimensions);
    for (int row = 0; row < rows; ++row) {
        std::string number;
        // Row numbers are 16 bits wide, so `rows` may be at most 65,536.
        putU16(number, static_cast<std::uint16_t>(row));
        putU16(number, 0);
        putU16(number, 15);
        const double value = row + 1;
        char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        number.append(bytes, sizeof bytes);
        record(stream, 0x0203, number);
        std::string label;
        putU16(label, static_cast<std::uint16_t>(row));
        putU16(label, 1);
        putU16(label, 15);
        putU16(label, 3);
        label += '\0';
        label += "row";
        record(stream, 0x0204, label);
    }
    record(stream, 0x000A, "");
    // Excel keeps the stream out of the mini stream: at least 4096 bytes, zero padded.
    if (stream.size() < 4096) stream.resize(4096, '\0');
    return stream;
}

// Makes one entry of exactly 128 bytes. The name field has 64 bytes including its terminating
// zero, so a name may have at most 31 units.
std::string directoryEntry(const std::u16string& name, std::uint8_t type, std::uint32_t child,
                           std::uint32_t start, std::uint32_t size) {
    std::string entry;
    for (char16_t unit : name) putU16(entry, unit);
    entry.resize(64, '\0');
    // The length is in bytes and counts the terminating zero: "Workbook" gives (8 + 1) * 2 = 18.
    // An unused entry has 0.
    putU16(entry, static_cast<std::uint16_t>(name.empty() ? 0 : (name.size() + 1) * 2));
    entry += static_cast<char>(type);
    entry += static_cast<char>(1);  // black
    putU32(entry, kFree);           // left sibling
    putU32(entry, kFree);           // right sibling
    putU32(entry, child);
    entry.resize(116, '\0');  // class id, state bits, times
    putU32(entry, start);
    putU32(entry, size);
    putU32(entry, 0);
    return entry;
}

}  // namespace

std::string biff8Workbook(int rows) {
    const std::string stream = workbookStream(rows);
    // Rounds up to whole sectors: 4096 bytes take 8, 4097 take 9. The table must also have entries
    // for its own sectors and the directory, so it grows until all fit: 126 stream sectors need
    // one table sector (128 entries), 127 need two.
    const std::size_t streamSectors = (stream.size() + kSector - 1) / kSector;
    // Sectors: the allocation table's, then the directory's, then the stream's.
    std::size_t tableSectors = 1;
    while (tableSectors * (kSector / 4) < tableSectors + 1 + streamSectors) ++tableSectors;
    const std::uint32_t directorySector = static_cast<std::uint32_t>(tableSectors);
    const std::uint32_t firstStreamSector = directorySector + 1;

    std::vector<std::uint32_t> table(tableSectors * (kSector / 4), kFree);
    for (std::size_t i = 0; i < tableSectors; ++i) table[i] = kTableSector;
    table[directorySector] = kEndOfChain;
    // Each entry names the sector that follows it in the stream; the last ends the chain.
    for (std::size_t i = 0; i < streamSectors; ++i)
        table[firstStreamSector + i] = i + 1 < streamSectors
                                           ? static_cast<std::uint32_t>(firstStreamSector + i + 1)
                                           : kEndOfChain;

    std::string out = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    out.resize(24, '\0');
    putU16(out, 0x003E);
    putU16(out, 0x0003);
    putU16(out, 0xFFFE);
    // Sector size as a power of two: 2^9 = 512, which must agree with kSector.
    putU16(out, 9);
    putU16(out, 6);
    out.resize(44, '\0');
    putU32(out, static_cast<std::uint32_t>(tableSectors));
    putU32(out, directorySector);
    putU32(out, 0);
    // Streams shorter than this are looked up in the mini stream, which this file lacks;
    // workbookStream pads to the same size.
    putU32(out, 4096);
    putU32(out, kEndOfChain);  // no mini allocation table
    putU32(out, 0);
    putU32(out, kEndOfChain);  // no extension of the table's list
    putU32(out, 0);
    // The header has 109 places for table sectors. At 34 bytes a row, even 65,536 rows need only
    // 35.
    for (std::size_t i = 0; i < 109; ++i)
        putU32(out, i < tableSectors ? static_cast<std::uint32_t>(i) : kFree);
    for (std::uint32_t entry : table) putU32(out, entry);
    // The root's child is entry 1, the Workbook stream.
    std::string directory = directoryEntry(u"Root Entry", 5, 1, kEndOfChain, 0);
    directory += directoryEntry(u"Workbook", 2, kFree, firstStreamSector,
                                static_cast<std::uint32_t>(stream.size()));
    // Two unused entries bring the directory to 4 * 128 = 512 bytes, so the stream starts on a
    // sector boundary.
    directory += directoryEntry(u"", 0, kFree, 0, 0);
    directory += directoryEntry(u"", 0, kFree, 0, 0);
    out += directory;
    out += stream;
    out.resize(kSector * (1 + tableSectors + 1 + streamSectors), '\0');
    return out;
}

StreamPlace biff8WorkbookStream(const std::string& workbook) {
    std::uint32_t directory = 0;
    std::memcpy(&directory, workbook.data() + 48, 4);
    // Sector n starts at 512 * (n + 1) because the header comes first; the 128 skips the root
    // entry. With a few rows the directory is sector 1, its second entry is at 1152, and the
    // stream starts in sector 2, at offset 1536.
    const std::size_t entry = kSector * (directory + 1) + 128;
    std::uint32_t start = 0, size = 0;
    std::memcpy(&start, workbook.data() + entry + 116, 4);
    std::memcpy(&size, workbook.data() + entry + 120, 4);
    return {kSector * (start + 1), size};
}

}  // namespace tabulon::testdoubles
