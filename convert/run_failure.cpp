#include "run_failure.h"

#include <cstdio>

#include "unicode_text.h"

namespace tabulon {

namespace {

std::string characterText(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    // A control or other invisible character is named by its code point alone.
    return isGraphic(c) ? encodeUtf8(std::u32string(1, c)) + " (" + name + ")" : std::string(name);
}

}  // namespace

std::string failureText(const std::string& headline, const FailurePlace& place,
                        const std::string& detail) {
    std::string text = headline;
    auto line = [&text](const char* label, const std::string& value) {
        if (!value.empty()) text.append("\n").append(label).append(value);
    };
    line("工作簿：", place.workbook);
    line("工作表：", place.sheet);
    line("单元格：", place.cell);
    if (place.character) line("字符：", characterText(*place.character));
    line("原因：", detail);
    return text;
}

std::string folderFailureText(const std::string& headline, const std::string& folder,
                              const std::string& cause) {
    return failureText(headline + "\n文件夹：" + folder, {}, cause);
}

std::string withSystemCause(const std::string& text, const std::string& cause) {
    if (cause.empty() || text.find(cause) != std::string::npos) return text;
    return text + " : " + cause;
}

RunFailure::RunFailure(std::string boxTitle, std::string boxText, std::string cause)
    : std::runtime_error(boxText),
      title_(std::move(boxTitle)),
      text_(std::move(boxText)),
      cause_(std::move(cause)) {}

}  // namespace tabulon
