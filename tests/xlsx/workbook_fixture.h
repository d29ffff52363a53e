#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "workbook.h"
#include "xlsx_fixture.h"

namespace tabulon::xlsx::testing {

using Part = testdoubles::ZipPart;
using testdoubles::Compression;

// Writes a zip archive of the given parts to a fresh file in the test's temporary folder.
std::filesystem::path writeTempZip(const std::vector<Part>& parts,
                                   Compression compression = Compression::deflate);

// The parts of a one-sheet workbook around a worksheet's XML. Shared strings and styles are
// added when given (non-empty).
std::vector<Part> workbookParts(const std::string& sheet_xml,
                                const std::string& shared_strings_xml = {},
                                const std::string& styles_xml = {});

// A worksheet document around the given <sheetData> content (and anything before it).
std::string worksheet(const std::string& sheet_data, const std::string& before = {});

// The archive's bytes with the central-directory record of `entry` pointed at the local header
// of `target`, moved by `shift` bytes: directory records sharing an entry's bytes, a zip bomb's
// shape.
std::string pointRecordAt(std::string bytes, const std::string& entry, const std::string& target,
                          std::uint32_t shift);

// A short text of the rows an area gives, for comparing against the expected form: one line per
// row "N:" + the cells joined by "|", each cell as  (empty) / #12 (number; #d12 in a date
// format) / 'text / ?1 (boolean) / !#N/A (error) / @2020-01-02 (ISO date). A start over is a
// line "start:" + first col + "-" + last col; only the last start and what follows it are kept.
std::string render(Workbook& book, std::size_t sheet, const Area& area);
std::string renderCell(const Cell& cell);

}  // namespace tabulon::xlsx::testing
