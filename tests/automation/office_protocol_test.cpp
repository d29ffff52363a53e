/*
 * Pins down the text forms used to talk to the office: fields packed into one line and unpacked
 * again, paths turned into file URLs, and two checks that sort byte strings and filter names. The
 * tests share no state and feed literal bytes, so each can run alone.
 */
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
    // A raw newline inside a field would end the line early and split one message in two. The lone
    // empty field must come back as one field, not as none.
    for (const auto& fields : cases) {
        std::string line = encodeLine(fields);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(decodeLine(line), fields) << line;
    }
    // A tab separates fields, so one inside a field is written as backslash and t, and a backslash
    // is doubled to keep the two apart.
    EXPECT_EQ(encodeLine({"open", "a\tb\\"}), "open\ta\\tb\\\\");
}

TEST(OfficeProtocol, RefusesMalformedEscapes) {
    // A backslash with nothing after it, or before an unknown letter, voids the whole line.
    EXPECT_EQ(decodeLine("open\t/a\\"), std::nullopt);
    EXPECT_EQ(decodeLine("open\t/a\\x"), std::nullopt);
}

TEST(FileUrl, PercentEncodesEverythingButUnreservedBytesAndSlashes) {
    EXPECT_EQ(fileUrlFromPath("/tmp/a-b_c.~1.xls"), "file:///tmp/a-b_c.~1.xls");
    EXPECT_EQ(fileUrlFromPath("/a b/#%?.xls"), "file:///a%20b/%23%25%3F.xls");
    // Each byte is encoded by itself: this one character is three UTF-8 bytes, hence three
    // escapes.
    EXPECT_EQ(fileUrlFromPath("/报/x"), "file:///%E6%8A%A5/x");
    // Bytes that are no UTF-8 (a GBK name on Linux) travel as they are.
    EXPECT_EQ(fileUrlFromPath("/in/\xD5\xC5\xC8\xFD.xls"), "file:///in/%D5%C5%C8%FD.xls");
    EXPECT_EQ(fileUrlFromPath("/a/\x80\xFF\x7F\x01"), "file:///a/%80%FF%7F%01");
    EXPECT_EQ(fileUrlFromPath("/!$&'()*+,;=:@[]"),
              "file:///%21%24%26%27%28%29%2A%2B%2C%3B%3D%3A%40%5B%5D");
}

TEST(Utf8Check, AcceptsWellFormedUtf8Only) {
    struct Case {
        const char* bytes;
        bool utf8;
    } cases[] = {
        {"", true},
        {"/tmp/a.xls", true},
        {"/报表/\xF0\x9F\x98\x80.xls", true},
        {"\xD5\xC5\xC8\xFD.xls", false},  // GBK
        {"\xC0\xAF", false},              // an overlong "/"
        {"\xED\xA0\x80", false},          // a surrogate
        {"\xF4\x90\x80\x80", false},      // past U+10FFFF
        {"\xE6\x8A", false},              // cut short
        {"\x80", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isUtf8(c.bytes), c.utf8) << c.bytes;
}

TEST(ExcelWorkbookFilter, AcceptsExcelImportFiltersOnly) {
    for (const char* name :
         {"MS Excel 97", "MS Excel 95", "MS Excel 5.0/95", "MS Excel 4.0", "MS Excel 2003 XML",
          "Calc MS Excel 2007 XML", "Calc MS Excel 2007 VBA XML", "Calc Office Open XML",
          "MS Excel 97 Vorlage/Template"})
        EXPECT_TRUE(isExcelWorkbookFilter(name)) << name;
    // The bare "MS Excel" shows that sharing the prefix of accepted names is not enough.
    for (const char* name : {"Text - txt - csv (StarCalc)", "calc8", "calc_HTML_WebQuery", "Lotus",
                             "dBase", "", "MS Excel"})
        EXPECT_FALSE(isExcelWorkbookFilter(name)) << name;
}

}  // namespace
}  // namespace tabulon::office
