#include "excel_path_limit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tabulon::automation {
namespace {

using testing::AllOf;
using testing::HasSubstr;

TEST(ExcelPathLimit, TakesUpTo218CharactersCountedAsWindowsCountsThem) {
    const std::string folder = "C:\\out\\";
    EXPECT_EQ(excelPathRefusal(folder + std::string(218 - folder.size(), 'a')), std::nullopt);
    const std::string over = folder + std::string(219 - folder.size(), 'a');
    EXPECT_THAT(excelPathRefusal(over).value_or(""),
                AllOf(HasSubstr("219"), HasSubstr("218"), HasSubstr(over)));
    // A Chinese character is one unit, a character beyond the BMP two.
    std::string chinese = folder;
    for (std::size_t i = folder.size(); i < 218; ++i) chinese += "表";
    EXPECT_EQ(excelPathRefusal(chinese), std::nullopt);
    std::string emoji = folder + std::string(218 - folder.size() - 1, 'a') + "\xF0\x9F\x98\x80";
    EXPECT_NE(excelPathRefusal(emoji), std::nullopt);
}

TEST(ExcelPathLimit, RefusesSquareBracketsAnywhere) {
    for (const char* path : {"C:\\in\\[a].xls", "C:\\in]\\a.xls", "C:\\[\\a.xls"})
        EXPECT_THAT(excelPathRefusal(path).value_or(""), HasSubstr(path)) << path;
    EXPECT_EQ(excelPathRefusal("C:\\in\\(a).xls"), std::nullopt);
}

}  // namespace
}  // namespace tabulon::automation
