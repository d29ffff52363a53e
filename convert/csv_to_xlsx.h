#pragma once
// The CSV-to-XLSX conversion without the window: every CSV file under the source folder
// becomes a workbook of one sheet of text cells at the mirrored place under the save folder.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run_failure.h"
#include "run_host.h"

namespace tabulon {

// The panel's options as the window holds them.
struct CsvToXlsxOptions {
    std::filesystem::path sourceFolder;  // the source-folder label's path, used unchanged
    std::filesystem::path saveFolder;    // the save-folder label's path
    // When not empty, these files under the source folder instead of its whole listing.
    std::vector<std::filesystem::path> inputs;
    std::string encoding;         // the combo box's text; "字符编码" detects per file
    std::string delimiterChoice;  // the radio group's value, e.g. "英文逗号,"
    std::string otherDelimiter;   // the "其他" entry's text, as typed
    bool fixedSheetNameWanted = false;
    std::string fixedSheetName;  // as typed, not trimmed
    std::size_t jobs = 0;        // files converted at once; 0 for one per usable core
};

// The radio group's values.
inline constexpr const char* kDelimiterComma = "英文逗号,";
inline constexpr const char* kDelimiterSemicolon = "英文分号;";
inline constexpr const char* kDelimiterTab = "制表符tab";
inline constexpr const char* kDelimiterSpace = "空格";
inline constexpr const char* kDelimiterOther = "其他";
// The combo box's first entry: detect each file's encoding; "auto" is another spelling of it.
inline constexpr const char* kDetectEncoding = "字符编码";
inline constexpr const char* kDetectEncodingAuto = "auto";

// True for an encoding choice (trimmed) that asks for detection per file.
bool isDetectChoice(const std::string& encodingChoice);

// The delimiter text of a choice (trimmed before it is compared); "其他" gives the entry's
// text as typed. Throws std::invalid_argument for a value that is none of the five.
std::string delimiterFor(const std::string& choice, const std::string& otherText);

// The message for a fixed sheet name that Excel refuses by the sheet-title rule (sheet_title.h:
// not UTF-8, an illegal character, more than 31 characters, an apostrophe at either end, a
// control character), if it does. The command line checks it as it reads its arguments and
// the window before it creates anything.
std::optional<std::string> fixedSheetNameRefusal(const std::string& name);

// Runs the whole conversion: checks, file list, every file in list order, end message.
// The first failing file ends the run with a message box. Several files convert at once
// (run_pool.h) while the host sees them in list order, as one at a time.
RunOutcome runCsvToXlsx(const CsvToXlsxOptions& options, RunHost& host);

}  // namespace tabulon
