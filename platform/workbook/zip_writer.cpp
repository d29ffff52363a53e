#include "zip_writer.h"

namespace tabulon::workbook {

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEnd = 0x06054b50;
constexpr std::uint32_t kZip64End = 0x06064b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::uint16_t kZip64Extra = 0x0001;
// The local header's room for a Zip64 field, reserved before the entry's sizes are known. It
// stays a padding field (the id Android's zipalign gives its padding; readers skip fields they
// do not know) unless the entry turns out to need Zip64.
constexpr std::uint16_t kPaddingExtra = 0xD935;
constexpr std::uint16_t kReservedExtraSize = 20;  // id, size, two 64-bit sizes
constexpr std::uint16_t kVersionDeflate = 20;
constexpr std::uint16_t kVersionZip64 = 45;
constexpr std::uint16_t kMethodDeflate = 8;
constexpr std::uint16_t kDosDate1980 = (0 << 9) | (1 << 5) | 1;  // 1980-01-01, 00:00
constexpr std::uint32_t kAll32 = 0xFFFFFFFFu;

void put16(std::string& out, std::uint64_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
void put32(std::string& out, std::uint64_t value) {
    put16(out, value & 0xFFFF);
    put16(out, (value >> 16) & 0xFFFF);
}
void put64(std::string& out, std::uint64_t value) {
    put32(out, value & 0xFFFFFFFFu);
    put32(out, value >> 32);
}

}  // namespace

ZipWriter::ZipWriter(PackageFile& file, std::uint64_t zip64Above)
    : file_(file), zip64Above_(zip64Above) {}

void ZipWriter::beginEntry(std::string_view name) {
    Entry entry;
    entry.name = name;
    entry.headerOffset = file_.size();
    std::string header;
    put32(header, kLocalHeader);
    put16(header, kVersionDeflate);
    put16(header, 0);  // flags
    put16(header, kMethodDeflate);
    put16(header, 0);  // time
    put16(header, kDosDate1980);
    put32(header, 0);  // CRC-32 and the two sizes, written back at the end of the entry
    put32(header, 0);
    put32(header, 0);
    put16(header, name.size());
    put16(header, kReservedExtraSize);
    header += name;
    put16(header, kPaddingExtra);
    put16(header, kReservedExtraSize - 4);
    header.append(kReservedExtraSize - 4, '\0');
    file_.append(header);
    entry.dataOffset = file_.size();
    entries_.push_back(std::move(entry));
}

void ZipWriter::appendEntryData(std::string_view deflated) { file_.append(deflated); }

void ZipWriter::endEntry(std::uint32_t crc, std::uint64_t uncompressedSize) {
    Entry& entry = entries_.back();
    entry.crc = crc;
    entry.compressedSize = file_.size() - entry.dataOffset;
    entry.uncompressedSize = uncompressedSize;
    const bool zip64 = beyond32(entry.compressedSize) || beyond32(entry.uncompressedSize);
    std::string fields;  // from "version needed" on
    put16(fields, zip64 ? kVersionZip64 : kVersionDeflate);
    file_.writeAt(entry.headerOffset + 4, fields);
    fields.clear();
    put32(fields, crc);
    put32(fields, zip64 ? kAll32 : entry.compressedSize);
    put32(fields, zip64 ? kAll32 : entry.uncompressedSize);
    file_.writeAt(entry.headerOffset + 14, fields);
    if (zip64) {
        // A local Zip64 field holds both sizes, uncompressed first.
        std::string extra;
        put16(extra, kZip64Extra);
        put16(extra, 16);
        put64(extra, entry.uncompressedSize);
        put64(extra, entry.compressedSize);
        file_.writeAt(entry.headerOffset + 30 + entry.name.size(), extra);
    }
}

void ZipWriter::finish() {
    const std::uint64_t directoryOffset = file_.size();
    for (const Entry& entry : entries_) {
        // The central Zip64 field holds only the values that overflow, in this order.
        std::string extra;
        if (beyond32(entry.uncompressedSize)) put64(extra, entry.uncompressedSize);
        if (beyond32(entry.compressedSize)) put64(extra, entry.compressedSize);
        if (beyond32(entry.headerOffset)) put64(extra, entry.headerOffset);
        std::string record;
        put32(record, kCentralHeader);
        const std::uint16_t version = extra.empty() ? kVersionDeflate : kVersionZip64;
        put16(record, version);  // made by: MS-DOS attributes, this version
        put16(record, version);
        put16(record, 0);
        put16(record, kMethodDeflate);
        put16(record, 0);
        put16(record, kDosDate1980);
        put32(record, entry.crc);
        put32(record, beyond32(entry.compressedSize) ? kAll32 : entry.compressedSize);
        put32(record, beyond32(entry.uncompressedSize) ? kAll32 : entry.uncompressedSize);
        put16(record, entry.name.size());
        put16(record, extra.empty() ? 0 : extra.size() + 4);
        put16(record, 0);  // comment
        put16(record, 0);  // disk
        put16(record, 0);  // internal attributes
        put32(record, 0);  // external attributes
        put32(record, beyond32(entry.headerOffset) ? kAll32 : entry.headerOffset);
        record += entry.name;
        if (!extra.empty()) {
            put16(record, kZip64Extra);
            put16(record, extra.size());
            record += extra;
        }
        file_.append(record);
    }
    const std::uint64_t directorySize = file_.size() - directoryOffset;
    const bool zip64 = beyond32(directoryOffset) || beyond32(directorySize);
    std::string end;
    if (zip64) {
        const std::uint64_t zip64EndOffset = file_.size();
        put32(end, kZip64End);
        put64(end, 44);  // the size of the rest of this record
        put16(end, kVersionZip64);
        put16(end, kVersionZip64);
        put32(end, 0);  // this disk
        put32(end, 0);  // the directory's disk
        put64(end, entries_.size());
        put64(end, entries_.size());
        put64(end, directorySize);
        put64(end, directoryOffset);
        put32(end, kZip64Locator);
        put32(end, 0);
        put64(end, zip64EndOffset);
        put32(end, 1);  // disks
    }
    put32(end, kEnd);
    put16(end, 0);
    put16(end, 0);
    put16(end, entries_.size());
    put16(end, entries_.size());
    put32(end, zip64 ? kAll32 : directorySize);
    put32(end, zip64 ? kAll32 : directoryOffset);
    put16(end, 0);  // comment
    file_.append(end);
}

}  // namespace tabulon::workbook
