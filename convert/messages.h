#pragma once
// Every Chinese text that the converters and tabulon-convert show, in one place. A message is
// a headline, then the path it concerns, then the cause: fixed texts are constants, a text
// made of parts is a function that takes the path and the cause. The window's own texts (its
// captions, the notes box, the close question) stay with the window.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tabulon {

// ---- Titles of the boxes

inline constexpr const char* kErrTitle = "Err Message:";
inline constexpr const char* kMessageTitle = "Message:";  // the title of a notice

// ---- The place and the cause

// Where in the input a failure happened; empty texts are left out of the message.
struct FailurePlace {
    std::string workbook;
    std::string sheet;
    std::string cell;
    std::optional<char32_t> character;
};

// The headline, then one line for each known part of the place and the detail:
//   输出编码无法表示该字符
//   工作簿：D:\in\a.xlsx
//   工作表：Sheet1
//   单元格：B7
//   字符：😀 (U+1F600)
//   原因：...
std::string failureText(const std::string& headline, const FailurePlace& place,
                        const std::string& detail = {});

// Failures about a folder, each in one layout: the headline, the folder and the cause.
//   保存文件夹无法创建
//   文件夹：D:\out\sub
//   原因：Permission denied
inline constexpr const char* kSaveFolderNotCreated = "保存文件夹无法创建";
inline constexpr const char* kSourceFolderUnreadable = "源文件夹无法读取";
// A sub-folder of the source folder that cannot be read; the run converts the rest.
inline constexpr const char* kFolderLeftOut = "源文件夹中的文件夹无法读取，其中的文件未转换";
std::string folderFailureText(const std::string& headline, const std::string& folder,
                              const std::string& cause);

// The window's text followed by the system's or the reader's own words for the cause, when
// there are any and the text does not already hold them:
// "保存失败,字符编码有误或文件被占用!\n没有写入权限 : Permission denied".
std::string withSystemCause(const std::string& text, const std::string& cause);

// Why an output could not be written, on the line under the message of the step that failed;
// any other cause is the system's own message.
inline constexpr const char* kDiskFull = "磁盘已满";
inline constexpr const char* kNoWritePermission = "没有写入权限";

// ---- Every run

inline constexpr const char* kSourceFolderMissing = "源文件夹路径不存在,请选选择文件夹!";
inline constexpr const char* kSaveFolderMissing = "保存文件夹路径不存在,请选选择文件夹!";
// Followed by the path of a temporary that a killed run left, removed by this run.
inline constexpr const char* kAbandonedTemporaryRemoved = "已删除被中断的转换留下的临时文件：";

// An input that does not lie inside the source folder, and the folder.
std::string notInSourceFolderText(const std::string& input, const std::string& sourceFolder);

// "成功转换N个文件，耗时S秒!" with the seconds rounded to two places (half to even on the
// exact binary value) and shown in their shortest form with at least one digit after the point.
std::string endMessage(long long count, double seconds);

// The seconds as the end message shows them ("3.0", "0.57", "12.4").
std::string formatSeconds(double seconds);

// ---- Sheet names, cell ranges and sheet numbers typed by the user

inline constexpr const char* kSheetNameIllegal = "指定工作表名称包含非法字符(:\\/?[])";
inline constexpr const char* kSheetNameTooLong = "指定工作表名称不能超过31个字符!";
inline constexpr const char* kSheetNameApostrophe = "指定工作表名称不能以单引号开头或结尾!";
inline constexpr const char* kSheetNameNotUtf8 = "指定工作表名称不是有效的UTF-8文本!";
inline constexpr const char* kSheetNameControlCharacter =
    "指定工作表名称不能包含控制字符或U+FFFE、U+FFFF!";

// A cell-range entry that is not a list of cell references, and one that names no cells.
inline constexpr const char* kCellReferenceWrong = "单元格区域正确写法应如：A1:C3";
inline constexpr const char* kCellRangeWrong = "单元格区域填写不正确!";
// Column letters past XFD: the headline (the command line's), the converter's with the
// letters typed, and the rule as the cause.
inline constexpr const char* kColumnLettersWrong = "单元格区域的列字母无法换算为列号";
std::string columnLettersWrongText(const std::string& letters);
inline constexpr const char* kColumnLettersRule = "列字母应为A到XFD（英文字母，一到三个）";
// A sheet number that is no whole number above 0: the headline, and with the text typed.
inline constexpr const char* kSheetNumberWrong = "指定的Sheet序号不是大于0的整数";
std::string sheetNumberWrongText(const std::string& typed);

// ---- XLSX to CSV

inline constexpr const char* kXlsxToCsvSaveFailed = "保存失败,字符编码有误或文件被占用!";
// The headline of a cell that the output encoding cannot represent, and the advice under it.
std::string unrepresentableCharacterText(const std::string& encoding);
inline constexpr const char* kChooseRepresentingEncoding =
    "请选用能表示该字符的编码，如utf-8或gb18030";
inline constexpr const char* kCsvWriteFailed = "CSV文件写入失败";
inline constexpr const char* kSheetConversionFailed = "工作表转换失败";
// The headline of a failure that no converter step names.
inline constexpr const char* kConversionInterrupted = "转换意外中断";

// A workbook that the reader cannot open or read, by why.
inline constexpr const char* kWorkbookCannotOpen = "工作簿无法打开";
inline constexpr const char* kNotAWorkbook = "文件不是xlsx工作簿";
inline constexpr const char* kWorkbookPasswordProtected = "工作簿有密码保护，无法读取";
inline constexpr const char* kWorkbookCompressionUnsupported =
    "工作簿使用了不支持的压缩方式，无法读取";
inline constexpr const char* kWorkbookDamaged = "工作簿已损坏，无法读取";

// ---- CSV to XLSX

inline constexpr const char* kCsvToXlsxSaveFailed =
    "保存失败,请检查文件是否被占用,或该xlsx文件是临时文件!";
inline constexpr const char* kEncodingWrong = "csv字符编码有误!";
inline constexpr const char* kEncodingUnreadable = "无法解析csv文件字符编码!";
// The refusal of an empty "其他" delimiter.
inline constexpr const char* kEmptyDelimiter = "分列符号不能为空!";

// A file that no reading decodes cleanly, and the encodings tried ("gbk, big5").
std::string encodingUnreadableText(const std::string& file, const std::string& triedNames);
// A file past one of the sheet's limits; rows and columns count from 1.
std::string rowLimitText(const std::string& file);
std::string columnLimitText(std::uint64_t row, const std::string& file);
std::string cellTextLimitText(std::uint64_t row, std::size_t column, const std::string& file);
// A file that cannot be read, and one whose conversion failed otherwise, with the cause.
std::string fileUnreadableText(const std::string& file, const std::string& cause);
std::string fileNotConvertedText(const std::string& file, const std::string& cause);

// ---- XLS to XLSX

inline constexpr const char* kApplicationMissing = "该功能需电脑中装有微软office2010及以上版本!";
inline constexpr const char* kXlsToXlsxSaveFailed = "保存失败，请检查该路径文件是否被占用!";
// The cause under the skip question for a workbook our own reader finds encrypted: no
// application is shown it, since it would ask for the password with nobody to answer.
inline constexpr const char* kPasswordProtected = "受密码保护";
inline constexpr const char* kSkipUnreadable = "无法正确打开该文件,是否跳过并继续？";
// The skip question, with the cause on a line of its own under it where there is one.
std::string skipQuestion(const std::string& cause);
// Followed by the input path and, on the next line, the cause.
inline constexpr const char* kOfficeStopped = "office程序意外停止，转换已中止：";
std::string officeStoppedText(const std::string& input, const std::string& cause);
// The automation apartment that cannot be set up, and a workbook whose conversion failed.
std::string automationUnavailableText(const std::string& cause);
std::string workbookNotConvertedText(const std::string& input, const std::string& cause);

// ---- tabulon-convert: the headlines of a wrong command line

inline constexpr const char* kArgumentsWrong = "参数有误";
inline constexpr const char* kArgumentMissing = "缺少参数";
inline constexpr const char* kOptionValueMissing = "选项缺少值";
inline constexpr const char* kOptionsExclusive = "选项不能同时使用";
inline constexpr const char* kArgumentsExtra = "多余的参数";
inline constexpr const char* kArgumentsTooMany = "参数过多";
inline constexpr const char* kOptionUnknown = "未知选项";
inline constexpr const char* kOptionTakesNoValue = "选项不接受值";
inline constexpr const char* kCommandUnknown = "未知命令";
inline constexpr const char* kEncodingUnknown = "未知的字符编码";
inline constexpr const char* kStandardStreamsUnsupported = "不支持标准输入输出";
inline constexpr const char* kSaveNotAFolder = "保存路径应为文件夹";
inline constexpr const char* kLogPlacedWrongly = "日志文件位置不当";
inline constexpr const char* kOneWorkbookWanted = "请指定一个工作簿";
inline constexpr const char* kTimeoutWrong = "等待时间应为1到86400之间的整数秒";
std::string jobsWrongText(const std::string& most);

// ---- tabulon-convert: its own output that cannot be written, followed by the path or cause

inline constexpr const char* kLogNotOpened = "日志文件无法写入：";
inline constexpr const char* kLogWriteFailed = "日志文件写入失败：";
inline constexpr const char* kStdoutNotWritable = "标准输出无法写入: ";

}  // namespace tabulon
