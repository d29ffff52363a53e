#pragma once
// The line protocol between the program and its LibreOffice helper (tabulon-office), and the
// office facts both sides share. A message is one line of tab-separated fields; a field's
// backslashes, tabs and line breaks are escaped, so any path travels unchanged.
//
// Requests: "open<TAB>path", "store<TAB>path", "close", "quit".
// Replies: "ok", "error<TAB>cause", "lost<TAB>cause" (the office ended during the request; the
// helper ends after it); once at start "ready", "ready<TAB>settled" (the profile was new to
// this office and has been set up for fast starts; see kProfileSettled), "missing<TAB>cause" (no
// office on this machine) or "error<TAB>cause".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::office {

std::string encodeLine(const std::vector<std::string>& fields);

// The fields of one line (without its line break); nullopt for a malformed escape.
std::optional<std::vector<std::string>> decodeLine(std::string_view line);

// The file URL of an absolute UTF-8 path: every byte outside the unreserved set and "/" is
// percent-encoded.
std::string fileUrlFromPath(std::string_view absolutePath);

// True when the bytes are well-formed UTF-8. LibreOffice opens a file URL of other bytes (a GBK
// name on Linux) but then fails to save the document it read from it.
bool isUtf8(std::string_view bytes);

// True for the import filters of Excel workbooks, the only documents the conversion accepts;
// LibreOffice reads any other file (random bytes, CSV text) through its text filter.
bool isExcelWorkbookFilter(std::string_view filterName);

// The second field of "ready" when the helper had to settle the profile: it was fresh, or made by
// another version of the office.
inline constexpr const char* kProfileSettled = "settled";

// The export filter of the Open XML workbook format.
inline constexpr const char* kXlsxExportFilter = "Calc MS Excel 2007 XML";

}  // namespace tabulon::office
