#pragma once
// The check of an old-format workbook (.xls) before it is handed to the spreadsheet
// application of the XLS to XLSX conversion, which opens a workbook whose records are damaged
// and saves what it could read as a success (seen: LibreOffice saving 27,552 of 65,000 rows of
// a workbook with 4 KiB overwritten in its middle).

#include <filesystem>

namespace tabulon::xlsx {

// Walks the compound file to its "Workbook" stream ("Book" for BIFF5) and that stream's record
// chain (biff_record_chain.h); a bare BIFF2-4 worksheet file is walked as one stream. Throws
// XlsxError naming the file, the stream and the cause of the first fault; returns for a sound
// workbook and for a file that is neither (text or HTML under an .xls name), which is left to
// the application to judge.
void verifyXlsWorkbook(const std::filesystem::path& path);

}  // namespace tabulon::xlsx
