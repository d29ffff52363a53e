#pragma once
// The XLS to XLSX conversion: every .xls and .xlsx workbook under the source folder is opened by
// an installed spreadsheet application and saved again as an Open XML workbook (.xlsx) at the
// mirrored place under the save folder. One application instance serves the whole run, unless
// it stops (dies or hangs) and a fresh one takes over.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "automation.h"
#include "run_host.h"

namespace tabulon {

inline constexpr const char* kApplicationMissing = "该功能需电脑中装有微软office2010及以上版本!";
inline constexpr const char* kSkipUnreadable = "无法正确打开该文件,是否跳过并继续？";
inline constexpr const char* kXlsxSaveFailed = "保存失败，请检查该路径文件是否被占用!";
// Followed by the input path and, on the next line, the cause.
inline constexpr const char* kOfficeStopped = "office程序意外停止，转换已中止：";

// The application objects tried, in this order; the first that can be created is used.
inline constexpr std::array<const char*, 4> kSpreadsheetProgIds = {
    "Excel.Application", "EXCEL.Application", "et.Application", "ket.Application"};

struct XlsToXlsxOptions {
    std::string sourceFolder;  // as the folder label shows it; made absolute at the start
    std::string saveFolder;
    // When not empty, these files under the source folder instead of its whole listing.
    std::vector<std::string> inputs = {};
    // Workbooks converted at once, 0 for one per usable core. The run drives one office
    // instance and converts one workbook after the other whatever the number.
    std::size_t jobs = 0;
};

struct XlsToXlsxResult {
    bool complete = false;    // every listed file was saved or skipped by the user
    long long converted = 0;  // workbooks saved in this run
};

// The path a workbook is saved under, given its input path and its mirrored output path: a name
// ending in lower-case "xls" gets an "x" (a.xls -> a.xlsx); any other name is kept, except that
// a workbook that is not .xlsx is never saved over its own input: ".xlsx" is appended then.
std::string xlsxSavePath(const std::string& inputPath, const std::string& mirroredOutput);

// The whole run: folder check, file list, one application instance, then per file the status
// line, the output folder, Open, SaveAs (FileFormat 51) and Close; ends with the end message on
// the status line, or with a message box naming the cause. When the application stops during a
// file, the file is tried once more with a fresh instance; a second stop ends the run. Runs on the
// calling thread, which the backend's apartment is set up for and torn down on every way out.
XlsToXlsxResult runXlsToXlsx(const XlsToXlsxOptions& options, RunHost& host,
                             automation::Backend& backend);

}  // namespace tabulon
