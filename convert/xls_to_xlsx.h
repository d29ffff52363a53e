#pragma once
// The XLS to XLSX conversion: every .xls and .xlsx workbook under the source folder is opened by
// an installed spreadsheet application and saved again as an Open XML workbook (.xlsx) at the
// mirrored place under the save folder. One application instance serves the run where the
// backend allows only one (COM); elsewhere a big enough run has several, one per worker of the
// run's pool, each converting its files into temporaries that take their names in list order.
// An instance that stops (dies or hangs) is replaced by a fresh one.

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "automation.h"
#include "run_failure.h"
#include "run_host.h"

namespace tabulon {

// The application objects tried, in this order; the first that can be created is used.
inline constexpr std::array<const char*, 4> kSpreadsheetProgIds = {
    "Excel.Application", "EXCEL.Application", "et.Application", "ket.Application"};

struct XlsToXlsxOptions {
    std::filesystem::path sourceFolder;  // as the folder label shows it; made absolute at the start
    std::filesystem::path saveFolder;
    // When not empty, these files under the source folder instead of its whole listing.
    std::vector<std::filesystem::path> inputs = {};
    // Workbooks converted at once, 0 for one per usable core: the most application instances
    // the run starts (see applicationsFor).
    std::size_t jobs = 0;
};

// The path a workbook is saved under, given its input path and its mirrored output path: a name
// ending in lower-case "xls" gets an "x" (a.xls -> a.xlsx); any other name is kept, except that
// a workbook that is not .xlsx is never saved over its own input: ".xlsx" is appended then.
std::filesystem::path xlsxSavePath(const std::filesystem::path& inputPath,
                                   const std::filesystem::path& mirroredOutput);

// The application instances a run of `files` workbooks starts: one for every kFilesPerApplication
// files (each instance's start costs about as much as converting that many small workbooks), at
// most `jobs` (0: one per usable core) and at most what the backend serves at once; at least 1.
inline constexpr std::size_t kFilesPerApplication = 4;
std::size_t applicationsFor(std::size_t files, std::size_t jobs, std::size_t backendMost);

// The whole run: folder check, file list, every application instance starting at once (the
// first file waits for the first of them), then per file the
// status line, the output folder, Open, SaveAs (FileFormat 51) into a temporary beside the
// output, Close, and the temporary put in place; ends with the end message on the status line,
// or with a message box naming the cause. What the user sees (status line, questions, messages,
// outputs in place, counts) follows list order however many instances convert. When an
// instance stops during a file, the file is tried once more with a fresh one; a second stop
// makes the file unreadable (the skip question). The calling thread's apartment is set up for the
// run and torn down on every way out, after every instance has been asked to quit.
// The outcome is complete when every listed file was saved or skipped by the user.
RunOutcome runXlsToXlsx(const XlsToXlsxOptions& options, RunHost& host,
                        automation::Backend& backend);

}  // namespace tabulon
