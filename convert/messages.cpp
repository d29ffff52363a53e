/*
 * Builds the messages that are made of parts, as plain UTF-8 concatenation with no state kept
 * between calls. Failures with a known place go through failureText, which writes a labelled line
 * for each part that is present; folderFailureText feeds it a longer headline. Messages about one
 * file go through fileWithCause or are joined on the spot. The end message takes its seconds from
 * formatSeconds.
 */
#include "messages.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "unicode_text.h"

namespace tabulon {

namespace {

// The code point has at least four hex digits, so 7 gives "U+0007" and 0x1F600 gives "U+1F600".
std::string characterText(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    // A control or other invisible character is named by its code point alone.
    return isGraphic(c) ? encodeUtf8(std::u32string(1, c)) + " (" + name + ")" : std::string(name);
}

// The headline with the file after it, then the cause on a line of its own.
std::string fileWithCause(const char* headline, const std::string& file, const std::string& cause) {
    return headline + file + "\n" + cause;
}

}  // namespace

std::string failureText(const std::string& headline, const FailurePlace& place,
                        const std::string& detail) {
    std::string text = headline;
    // Each line brings its own leading break, so a skipped part leaves no blank line and the text
    // never gains a trailing one.
    auto line = [&text](const char* label, const std::string& value) {
        if (!value.empty()) text.append("\n").append(label).append(value);
    };
    line("工作簿：", place.workbook);
    line("工作表：", place.sheet);
    line("单元格：", place.cell);
    // Tests whether a character was given, not its value, so U+0000 still gets its line.
    if (place.character) line("字符：", characterText(*place.character));
    line("原因：", detail);
    return text;
}

std::string folderFailureText(const std::string& headline, const std::string& folder,
                              const std::string& cause) {
    // FailurePlace has no folder, so the folder line travels in the headline and appears even for
    // an empty path; an empty cause is dropped.
    return failureText(headline + "\n文件夹：" + folder, {}, cause);
}

std::string withSystemCause(const std::string& text, const std::string& cause) {
    // A cause found anywhere in the text is not added a second time.
    if (cause.empty() || text.find(cause) != std::string::npos) return text;
    return text + " : " + cause;
}

std::string notInSourceFolderText(const std::string& input, const std::string& sourceFolder) {
    return "文件不在源文件夹内:" + input + "\n源文件夹:" + sourceFolder;
}

std::string formatSeconds(double seconds) {
    // printf rounds the exact binary value correctly (ties to even), as a decimal round does.
    char fixed[64];
    std::snprintf(fixed, sizeof fixed, "%.2f", seconds);
    // Reads back with the same C locale that printed it, so both agree on the decimal sign;
    // to_chars below writes a point in any locale.
    double rounded = std::strtod(fixed, nullptr);
    char shortest[64];
    auto [end, ec] = std::to_chars(shortest, shortest + sizeof shortest, rounded);
    std::string text(shortest, ec == std::errc() ? end : shortest);
    // The shortest form of 3.00 is "3", which becomes "3.0"; 12.40 is already "12.4". A form with
    // an exponent is left alone, since ".0" cannot follow one.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string endMessage(long long count, double seconds) {
    return "成功转换" + std::to_string(count) + "个文件，耗时" + formatSeconds(seconds) + "秒!";
}

std::string columnLettersWrongText(const std::string& letters) {
    // The parentheses make a std::string first: two plain character pointers cannot be added.
    return kColumnLettersWrong + ("：" + letters);
}

std::string sheetNumberWrongText(const std::string& typed) {
    return kSheetNumberWrong + ("：" + typed);
}

std::string unrepresentableCharacterText(const std::string& encoding) {
    return "单元格中有输出编码" + encoding + "无法表示的字符";
}

std::string encodingUnreadableText(const std::string& file, const std::string& triedNames) {
    return std::string(kEncodingUnreadable) + "\n" + file + "\n尝试过的编码: " + triedNames;
}

std::string rowLimitText(const std::string& file) {
    return "文件超出xlsx工作表的行数上限(1048576行):\n" + file;
}

std::string columnLimitText(std::uint64_t row, const std::string& file) {
    return "文件超出xlsx工作表的列数上限(16384列),第" + std::to_string(row) + "行:\n" + file;
}

std::string cellTextLimitText(std::uint64_t row, std::size_t column, const std::string& file) {
    return "单元格文本超出xlsx的字符数上限(32767个字符),第" + std::to_string(row) + "行第" +
           std::to_string(column) + "列:\n" + file;
}

std::string fileUnreadableText(const std::string& file, const std::string& cause) {
    return fileWithCause("无法读取文件:", file, cause);
}

std::string fileNotConvertedText(const std::string& file, const std::string& cause) {
    return fileWithCause("无法转换文件:", file, cause);
}

std::string skipQuestion(const std::string& cause) {
    // Without a cause the question stands alone, with no empty line under it.
    return cause.empty() ? std::string(kSkipUnreadable) : kSkipUnreadable + ("\n" + cause);
}

std::string officeStoppedText(const std::string& input, const std::string& cause) {
    return fileWithCause(kOfficeStopped, input, cause);
}

std::string automationUnavailableText(const std::string& cause) {
    return "无法初始化自动化组件: " + cause;
}

std::string workbookNotConvertedText(const std::string& input, const std::string& cause) {
    return "转换失败: " + input + ": " + cause;
}

std::string jobsWrongText(const std::string& most) {
    return "同时转换的文件数应为1到" + most + "之间的整数";
}

}  // namespace tabulon
