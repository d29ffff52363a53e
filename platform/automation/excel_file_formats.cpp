#include "excel_file_formats.h"

#include <algorithm>
#include <array>

namespace tabulon::automation {

bool isExcelWorkbookFormat(std::int32_t fileFormat) {
    static constexpr std::array<std::int32_t, 19> kWorkbookFormats = {
        -4143,  // xlWorkbookNormal
        16,     // xlExcel2
        17,     // xlTemplate
        18,     // xlAddIn
        27,     // xlExcel2FarEast
        29,     // xlExcel3
        33,     // xlExcel4
        35,     // xlExcel4Workbook
        39,     // xlExcel5 / xlExcel7
        43,     // xlExcel9795
        46,     // xlXMLSpreadsheet
        50,     // xlExcel12 (.xlsb)
        51,     // xlOpenXMLWorkbook
        52,     // xlOpenXMLWorkbookMacroEnabled
        53,     // xlOpenXMLTemplateMacroEnabled
        54,     // xlOpenXMLTemplate
        55,     // xlOpenXMLAddIn
        56,     // xlExcel8 (97-2003)
        61,     // xlOpenXMLStrictWorkbook
    };
    return std::find(kWorkbookFormats.begin(), kWorkbookFormats.end(), fileFormat) !=
           kWorkbookFormats.end();
}

}  // namespace tabulon::automation
