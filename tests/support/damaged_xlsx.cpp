/*
 * Writes an intact one-sheet workbook and then damages its sheet as asked. For a wrong CRC or a
 * corrupt stream the archive's bytes are changed in memory and written back. For cut-off XML the
 * sheet is replaced through libzip, which packs the shortened text anew, so only the XML is
 * broken.
 */
#include "damaged_xlsx.h"

#include <zip.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "xlsx_fixture.h"
#include "zip_entry.h"

namespace tabulon::testdoubles {

namespace {

const std::string kSheetPart = "xl/worksheets/sheet1.xml";

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Flips the CRC-32 of the sheet in its local header (offset 14) and its central directory
// record (offset 16); the name follows the fixed part of each (30 and 46 bytes).
void spoilCrc(std::string& bytes) {
    for (auto [signature, crcAt, nameAt] : {std::tuple{std::string("PK\x03\x04", 4), 14, 30},
                                            std::tuple{std::string("PK\x01\x02", 4), 16, 46}}) {
        for (std::size_t at = bytes.find(signature); at != std::string::npos;
             at = bytes.find(signature, at + 4)) {
            // The signature may also occur by chance in compressed data or belong to another part,
            // so the sheet's name must follow at its place.
            if (bytes.compare(at + static_cast<std::size_t>(nameAt), kSheetPart.size(),
                              kSheetPart) != 0)
                continue;
            bytes[at + static_cast<std::size_t>(crcAt)] ^= 0x5A;
        }
    }
}

void replaceSheetText(const std::filesystem::path& path, const std::string& text) {
    int error = 0;
    zip_t* archive = zip_open(path.string().c_str(), 0, &error);
    if (!archive) throw std::runtime_error("cannot reopen " + path.string());
    zip_int64_t index = zip_name_locate(archive, kSheetPart.c_str(), 0);
    // The last argument 0 leaves the buffer with the caller. libzip reads it only in zip_close, so
    // `text` must live until then.
    zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
    if (index < 0 || !source ||
        zip_file_replace(archive, static_cast<zip_uint64_t>(index), source, 0) != 0 ||
        zip_close(archive) != 0)
        throw std::runtime_error("cannot replace the sheet of " + path.string());
}

}  // namespace

void writeDamagedWorkbook(const std::filesystem::path& path, XlsxDamage damage) {
    FixtureWorkbook book;
    FixtureSheet sheet{"Sheet1", "", "", false};
    // The values vary (7919, then 15838 - 10007 = 5831), which keeps the sheet from compressing to
    // almost nothing. The largest product, 15,838,000, fits an int.
    for (int i = 1; i <= 2000; ++i)
        sheet.sheetData += row(i, num("A" + std::to_string(i), std::to_string(i * 7919 % 10007)));
    book.sheets.push_back(sheet);
    writeWorkbook(path, book);
    std::string bytes = readBytes(path);
    switch (damage) {
        case XlsxDamage::None:
            return;
        case XlsxDamage::WrongCrc:
            spoilCrc(bytes);
            break;
        case XlsxDamage::CorruptDeflateStream:
            // The sheet is most of the archive.
            for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
                bytes[i] = static_cast<char>(~bytes[i]);
            break;
        case XlsxDamage::CutOffXml: {
            std::string text = readZipEntry(path.string(), kSheetPart).value();
            replaceSheetText(path, text.substr(0, text.size() / 2));
            // `bytes` still holds the archive from before the replacement; writing it back below
            // would undo the cut.
            return;
        }
    }
    writeBytes(path, bytes);
}

}  // namespace tabulon::testdoubles
