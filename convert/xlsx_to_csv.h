#pragma once
// The XLSX-to-CSV converter without its window: every XLSX workbook under the source folder
// becomes one CSV file per chosen sheet at the mirrored place under the save folder.
//
// The window fills XlsxToCsvOptions from its panel and runs runXlsxToCsv on its worker thread
// with a RunHost bound to the status line and message boxes; tabulon-convert does the same
// from its command line.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "run_failure.h"
#include "run_host.h"
#include "sheet_choice.h"

namespace tabulon {

// The captions that the cell-selection radio buttons store.
inline constexpr const char* kUsedCellsText = "所有已使用单元格";
inline constexpr const char* kCellAreasText = "单元格区域";

// The first entry of the encoding box, which stands for gbk.
inline constexpr const char* kEncodingPlaceholder = "字符编码";

enum class CellSelection { UsedCells, Areas };

struct XlsxToCsvOptions {
    std::filesystem::path sourceFolder;  // the folders as shown
    std::filesystem::path saveFolder;
    // When not empty, these files under the source folder instead of its whole listing.
    std::vector<std::filesystem::path> inputs;
    std::string sheetName;  // as typed, not trimmed
    std::string cellRangeText;
    bool withSheetTitle = true;
    std::string encoding = kEncodingPlaceholder;  // as typed
    CellSelection cellSelection = CellSelection::UsedCells;
    std::size_t jobs = 0;  // workbooks converted at once; 0 for one per usable core
    // The sheet-selection panel, read at the start and again before every workbook, so that a
    // change made during a run applies from the next workbook on.
    std::function<SheetChoice()> sheetChoice = [] { return SheetChoice{}; };
};

// Runs the whole conversion: shows each workbook's path and then the end message through
// host.setStatus, and every failure in one "Err Message:" box through host.showFailure, after
// which the run ends. Several workbooks convert at once (run_pool.h) while the host sees them
// in list order, as one at a time. Never throws.
RunOutcome runXlsxToCsv(const XlsxToCsvOptions& options, RunHost& host);

// The output encoding's name: the typed text trimmed at both ends, the placeholder as "gbk".
std::string outputEncodingName(std::string_view typed);

}  // namespace tabulon
