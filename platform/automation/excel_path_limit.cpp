#include "excel_path_limit.h"

namespace tabulon::automation {

namespace {

// UTF-16 units of UTF-8 text: one per character, two for one beyond the Basic Multilingual
// Plane (a four-byte sequence).
std::size_t utf16Units(const std::string& utf8) {
    std::size_t units = 0;
    for (unsigned char byte : utf8) {
        if ((byte & 0xC0) != 0x80) ++units;
        if ((byte & 0xF8) == 0xF0) ++units;
    }
    return units;
}

}  // namespace

std::optional<std::string> excelPathRefusal(const std::string& path) {
    const std::size_t length = utf16Units(path);
    if (length > kExcelPathLimit)
        return "路径有" + std::to_string(length) + "个字符，超过 Excel 的" +
               std::to_string(kExcelPathLimit) + "个字符限制: " + path;
    if (path.find_first_of("[]") != std::string::npos)
        return "路径含有 Excel 不接受的方括号 [ ]: " + path;
    return std::nullopt;
}

}  // namespace tabulon::automation
