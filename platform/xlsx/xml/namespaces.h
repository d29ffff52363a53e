#pragma once

#include <string_view>

namespace tabulon::xlsx::ns {

// SpreadsheetML and its relationship vocabulary, in the Transitional form that almost every
// workbook uses and the Strict form of ISO/IEC 29500.
inline constexpr std::string_view main_transitional =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view main_strict = "http://purl.oclc.org/ooxml/spreadsheetml/main";
inline constexpr std::string_view relationships_transitional =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view relationships_strict =
    "http://purl.oclc.org/ooxml/officeDocument/relationships";
inline constexpr std::string_view package_relationships =
    "http://schemas.openxmlformats.org/package/2006/relationships";

inline bool isMain(std::string_view uri) { return uri == main_transitional || uri == main_strict; }

}  // namespace tabulon::xlsx::ns
