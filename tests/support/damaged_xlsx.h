#pragma once
// Workbooks of 2,000 rows damaged the ways a spreadsheet application quietly repairs: the
// sheet's recorded CRC-32 is wrong, its deflate stream is corrupt, or its XML is cut off.

#include <filesystem>
#include <string>

namespace tabulon::testdoubles {

enum class XlsxDamage { None, WrongCrc, CorruptDeflateStream, CutOffXml };

// Writes the workbook, one sheet of 2,000 number rows, with the damage done to its sheet.
void writeDamagedWorkbook(const std::filesystem::path& path, XlsxDamage damage);

}  // namespace tabulon::testdoubles
