#pragma once
// Which sheets of a workbook the XLSX-to-CSV converter writes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// The captions that the sheet-selection radio buttons store.
inline constexpr const char* kAllSheetsText = "所有Sheet";
inline constexpr const char* kSheetByNumberText = "指定第N个Sheet";
inline constexpr const char* kSheetByNameText = "指定名称Sheet";

enum class SheetMode { All, ByNumber, ByName };

// The mode a radio caption stands for; none for any other text.
std::optional<SheetMode> sheetModeFromText(std::string_view caption);

// The sheet-selection panel as it stands when a workbook is about to be converted.
struct SheetChoice {
    SheetMode mode = SheetMode::All;
    // The sheet-number box's text, read as a whole number in mode ByNumber only.
    std::string numberText = "1";
};

// The sheet-number text as a whole number: white space at both ends, an optional sign and
// decimal digits of any script. Numbers beyond the range saturate. None for any other text.
std::optional<std::int64_t> sheetNumber(std::string_view text);

// One sheet of a workbook as its sheet list gives it.
struct SheetListing {
    std::string name;
    // False for a chart sheet, which holds no cells.
    bool isWorksheet = true;
};

// The positions in `sheets` of the sheets to convert, in workbook order:
//   All       every worksheet;
//   ByNumber  the number-th worksheet (from 1) when there are that many, else every worksheet;
//   ByName    the sheet of exactly that name (case and spaces count), a chart sheet too,
//             else every worksheet.
// Chart sheets are never counted as worksheets. A number below 1 is the caller's to refuse.
std::vector<std::size_t> chooseSheets(const std::vector<SheetListing>& sheets, SheetMode mode,
                                      std::int64_t number, std::string_view name);

}  // namespace tabulon
