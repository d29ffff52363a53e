#pragma once
// The Excel object model's file-format codes (XlFileFormat), as Workbook.FileFormat reports
// them for a workbook that has been opened.

#include <cstdint>

namespace tabulon::automation {

// True for the codes of Excel workbook formats (binary BIFF, Open XML, XML Spreadsheet 2003,
// their template and add-in forms). False for everything an application imports as data: CSV
// and other text, HTML, DBF, DIF, SYLK, Lotus, OpenDocument. With alerts off, Excel takes the
// default answer to "the file format and extension don't match" and opens CSV, HTML or other
// text named .xls as imported data; this tells a workbook from such an import.
bool isExcelWorkbookFormat(std::int32_t fileFormat);

}  // namespace tabulon::automation
