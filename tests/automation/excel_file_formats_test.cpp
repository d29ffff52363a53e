#include "excel_file_formats.h"

#include <gtest/gtest.h>

namespace tabulon::automation {
namespace {

TEST(ExcelFileFormats, TellsWorkbooksFromImportedData) {
    // xlWorkbookNormal, xlExcel2, xlExcel5, xlExcel8, xlOpenXMLWorkbook, xlExcel12,
    // xlOpenXMLStrictWorkbook, xlXMLSpreadsheet.
    for (std::int32_t workbook : {-4143, 16, 39, 56, 51, 50, 61, 46})
        EXPECT_TRUE(isExcelWorkbookFormat(workbook)) << workbook;
    // xlCSV, xlCSVUTF8, xlCurrentPlatformText, xlTextWindows, xlUnicodeText, xlHtml, xlDBF4,
    // xlSYLK, xlOpenDocumentSpreadsheet, an unknown code.
    for (std::int32_t data : {6, 62, -4158, 20, 42, 44, 11, 2, 60, 0})
        EXPECT_FALSE(isExcelWorkbookFormat(data)) << data;
}

}  // namespace
}  // namespace tabulon::automation
