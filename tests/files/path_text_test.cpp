// Paths become text and text paths in one place: every valid text survives the trip both
// ways, the path names the very file the text names, and on Windows the window's UTF-16 text
// reaches the file system unit for unit.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../test_names.h"
#include "path_text.h"

namespace tabulon::files {
namespace {

namespace fs = std::filesystem;

struct TextCase {
    const char* what;
    const char* utf8;
    const char16_t* utf16;  // the same text as the window holds it
};

class PathTextRoundTrip : public ::testing::TestWithParam<TextCase> {};

TEST_P(PathTextRoundTrip, Utf8AndUtf16GiveTheSamePathAndComeBackExactly) {
    const TextCase& c = GetParam();
    const fs::path fromUtf8 = pathFromUtf8(c.utf8);
    const fs::path fromUtf16 = pathFromUtf16(c.utf16);
    EXPECT_EQ(fromUtf8.native(), fromUtf16.native());
    EXPECT_EQ(utf8FromPath(fromUtf8), c.utf8);
    EXPECT_EQ(utf16FromPath(fromUtf16), std::u16string(c.utf16));
    EXPECT_EQ(utf8FromPath(fromUtf16), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PathTextRoundTrip,
    ::testing::Values(TextCase{"Empty", "", u""}, TextCase{"Ascii", "book 1.xlsx", u"book 1.xlsx"},
                      TextCase{"Chinese", "报表/二月.csv", u"报表/二月.csv"},
                      TextCase{"BeyondTheBmp", "\xF0\x9F\x93\x8A.xlsx", u"\U0001F4CA.xlsx"},
                      TextCase{"Accents", "r\xC3\xA9sum\xC3\xA9.csv", u"r\u00E9sum\u00E9.csv"}),
    NamedByWhat());

TEST(PathText, TheTextNamesTheFileOnDisk) {
    // A random part keeps runs from other build trees on the same machine apart.
    const fs::path folder =
        fs::temp_directory_path() / ("tabulon-path-text-" + std::to_string(std::random_device()()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string name = "二月 \xF0\x9F\x93\x8A.csv";
    std::ofstream(folder / pathFromUtf8(name)) << "a";
    std::vector<std::string> listed;
    // The listing is closed before the folder goes: Windows removes no folder held open.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        listed.push_back(utf8FromPath(entry.path().filename()));
    EXPECT_EQ(listed, std::vector<std::string>{name});
    fs::remove_all(folder);
}

#ifdef _WIN32
// A Windows file name may hold an unpaired surrogate, which no UTF-8 text can spell: the
// window's text of it still reaches the file system and comes back unit for unit.
TEST(PathText, AnUnpairedSurrogateCrossesFromTheWindowUnchanged) {
    const std::u16string text =
        u"a\xD800"
        u"b.csv";
    const fs::path path = pathFromUtf16(text);
    EXPECT_EQ(path.native(), std::wstring(L"a\xD800"
                                          L"b.csv"));
    EXPECT_EQ(utf16FromPath(path), text);
}

// The system's wide texts (messages, arguments) convert as the system converts them: exactly
// where they are valid, with U+FFFD for what UTF-8 or UTF-16 cannot hold.
TEST(PathText, WideTextsConvertAsTheSystemDoes) {
    EXPECT_EQ(utf8FromWide(L"拒绝访问 \U0001F4CA"), "拒绝访问 \xF0\x9F\x93\x8A");
    EXPECT_EQ(wideFromUtf8("拒绝访问 \xF0\x9F\x93\x8A"), L"拒绝访问 \U0001F4CA");
    EXPECT_EQ(utf8FromWide(std::wstring(L"a\xD800"
                                        L"b")),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(wideFromUtf8("a\xFF"
                           "b"),
              L"a\xFFFD"
              L"b");
    EXPECT_EQ(utf8FromWide(L""), "");
    EXPECT_EQ(wideFromUtf8(""), L"");
}
#endif

}  // namespace
}  // namespace tabulon::files
