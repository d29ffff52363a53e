#pragma once

#include <string>
#include <string_view>

namespace tabulon::xlsx {

// The relationships part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string relationshipsPartOf(std::string_view part);

// The part a relationship target names, seen from the part that holds the relationship:
// relative targets are taken from that part's folder ("worksheets/sheet1.xml",
// "../xl/sheet.xml"), absolute ones from the package root ("/xl/worksheets/sheet1.xml");
// backslashes count as slashes and %XX escapes are decoded. Letter case is kept (the archive
// lookup ignores it).
std::string resolveTarget(std::string_view source_part, std::string_view target);

}  // namespace tabulon::xlsx
