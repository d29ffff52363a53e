#pragma once
// A failure that ends a converter run, with the box the user is shown. Deep helpers throw it;
// the run catches it once, shows the box and ends.

#include <optional>
#include <stdexcept>
#include <string>

namespace tabulon {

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

class RunFailure : public std::runtime_error {
  public:
    // `cause` is the system's or the reader's own words where the box leaves them out.
    RunFailure(std::string boxTitle, std::string boxText, std::string cause = {});
    const std::string& title() const { return title_; }
    const std::string& text() const { return text_; }
    const std::string& cause() const { return cause_; }

  private:
    std::string title_;
    std::string text_;
    std::string cause_;
};

}  // namespace tabulon
