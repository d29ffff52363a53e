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

class RunFailure : public std::runtime_error {
  public:
    RunFailure(std::string boxTitle, std::string boxText);
    const std::string& title() const { return title_; }
    const std::string& text() const { return text_; }

  private:
    std::string title_;
    std::string text_;
};

}  // namespace tabulon
