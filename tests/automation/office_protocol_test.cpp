#include "office_protocol.h"

#include <gtest/gtest.h>

namespace tabulon::office {
namespace {

TEST(OfficeProtocol, FieldsTravelUnchangedWhateverTheyHold) {
    std::vector<std::vector<std::string>> cases = {
        {"open", "/data/报表/a.xls"},
        {"open", "/a\tb/c\nd.xls"},
        {"error", "back\\slash \\t not a tab", ""},
        {"close"},
        {""},
    };
    for (const auto& fields : cases) {
        std::string line = encodeLine(fields);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(decodeLine(line), fields) << line;
    }
    EXPECT_EQ(encodeLine({"open", "a\tb\\"}), "open\ta\\tb\\\\");
}

TEST(OfficeProtocol, RefusesMalformedEscapes) {
    EXPECT_EQ(decodeLine("open\t/a\\"), std::nullopt);
    EXPECT_EQ(decodeLine("open\t/a\\x"), std::nullopt);
}

TEST(FileUrl, PercentEncodesEverythingButUnreservedBytesAndSlashes) {
    EXPECT_EQ(fileUrlFromPath("/tmp/a-b_c.~1.xls"), "file:///tmp/a-b_c.~1.xls");
    EXPECT_EQ(fileUrlFromPath("/a b/#%?.xls"), "file:///a%20b/%23%25%3F.xls");
    EXPECT_EQ(fileUrlFromPath("/报/x"), "file:///%E6%8A%A5/x");
}

TEST(ExcelWorkbookFilter, AcceptsExcelImportFiltersOnly) {
    for (const char* name :
         {"MS Excel 97", "MS Excel 95", "MS Excel 5.0/95", "MS Excel 4.0", "MS Excel 2003 XML",
          "Calc MS Excel 2007 XML", "Calc MS Excel 2007 VBA XML", "Calc Office Open XML",
          "MS Excel 97 Vorlage/Template"})
        EXPECT_TRUE(isExcelWorkbookFilter(name)) << name;
    for (const char* name : {"Text - txt - csv (StarCalc)", "calc8", "calc_HTML_WebQuery", "Lotus",
                             "dBase", "", "MS Excel"})
        EXPECT_FALSE(isExcelWorkbookFilter(name)) << name;
}

}  // namespace
}  // namespace tabulon::office
