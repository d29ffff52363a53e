#include <gtest/gtest.h>

#include "../test_names.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ini_edit.h"
#include "shared_library.h"

namespace {

using tabulon::settings::setIniValue;

struct EditCase {
    const char* what;
    std::string content, key, value, expected;
};

class IniEdit : public testing::TestWithParam<EditCase> {};

TEST_P(IniEdit, ReplacesInPlaceOrAppendsAndKeepsEveryOtherByte) {
    auto edited = setIniValue(GetParam().content, GetParam().key, GetParam().value);
    ASSERT_TRUE(edited.has_value()) << GetParam().what;
    EXPECT_EQ(*edited, GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniEdit,
    testing::Values(
        EditCase{"replace", "a=1\r\nsrcpath=old\r\nsavepath=x\r\n", "srcpath", "D:\\new",
                 "a=1\r\nsrcpath=D:\\new\r\nsavepath=x\r\n"},
        EditCase{"first occurrence only", "srcpath=A\nsrcpath=B\n", "srcpath", "C",
                 "srcpath=C\nsrcpath=B\n"},
        EditCase{"inside a longer key, as the reader finds it", "xsrcpath=A\nsrcpath=B\n",
                 "srcpath", "C", "xsrcpath=C\nsrcpath=B\n"},
        EditCase{"lone CR line ends", "srcpath=A\rsavepath=B\r", "savepath", "C",
                 "srcpath=A\rsavepath=C\r"},
        EditCase{"last line without a line end", "srcpath=A", "srcpath", "", "srcpath="},
        EditCase{"append in the file's style", "srcpath=A\r\n", "savepath", "B",
                 "srcpath=A\r\nsavepath=B\r\n"},
        EditCase{"append after a last line without a line end", "srcpath=A\n x", "savepath", "B",
                 "srcpath=A\n x\nsavepath=B\n"},
        EditCase{"append to an empty file", "", "srcpath", "/in",
#ifdef _WIN32
                 "srcpath=/in\r\n"
#else
                 "srcpath=/in\n"
#endif
        },
        // \xD3\x73 is one GBK character whose trail byte is 's': "srcpath=" does not start there.
        EditCase{"a trail byte is not a character", "k=\xD3srcpath=X\n", "srcpath", "Z",
                 "k=\xD3srcpath=X\nsrcpath=Z\n"},
        EditCase{"GBK value kept as bytes", "srcpath=\xca\xfd\n", "srcpath", "D:\\\xbe\xdd",
                 "srcpath=D:\\\xbe\xdd\n"}),
    NamedByWhat());

TEST(IniEdit, RefusesAValueThatWouldNotReadBackAsItIs) {
    EXPECT_FALSE(setIniValue("srcpath=A\n", "srcpath", "a\nb").has_value());
    EXPECT_FALSE(setIniValue("srcpath=A\n", "srcpath", "a\rb").has_value());
    EXPECT_FALSE(setIniValue("srcpath=A\n", "srcpath", "/x/srcpath=y").has_value());
}

using Writer = int (*)(const char*, const char*, const char*);

class SupportLibrary : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(library_.loaded()) << library_.error();
        write_ = library_.function<Writer>("Pell_IniSetValueToFile");
        ASSERT_NE(write_, nullptr);
        path_ = std::filesystem::path(dir_.path().toStdString()) / "Tabulon.tvq";
    }
    // The settings file's path as the program hands it over: GBK text (the temporary folder's
    // name is ASCII, the same in every encoding).
    const char* file() const {
        pathText_ = path_.string();
        return pathText_.c_str();
    }
    std::string read() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void put(const std::string& bytes) const { std::ofstream(path_, std::ios::binary) << bytes; }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_.parent_path()))
            names.push_back(e.path().filename().string());
        return names;
    }

    QTemporaryDir dir_;
    tabulon::testdoubles::SharedLibrary library_{TABULON_SETTINGS_LIBRARY};
    Writer write_ = nullptr;
    std::filesystem::path path_;
    mutable std::string pathText_;
};

TEST_F(SupportLibrary, WritesTheKeyThroughAnAtomicReplace) {
    put("# keep me\r\nsrcpath=old\r\nsavepath=\r\n");
    EXPECT_NE(write_(file(), "srcpath", "/new/\xca\xfd\xbe\xdd"), 0);
    EXPECT_EQ(read(), "# keep me\r\nsrcpath=/new/\xca\xfd\xbe\xdd\r\nsavepath=\r\n");
    EXPECT_NE(write_(file(), "savepath", "/out"), 0);
    EXPECT_EQ(read(), "# keep me\r\nsrcpath=/new/\xca\xfd\xbe\xdd\r\nsavepath=/out\r\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"Tabulon.tvq"});  // no temporary left
}

TEST_F(SupportLibrary, AFailedWriteLeavesTheFileAsItWasAndReportsZero) {
    put("srcpath=A\n");
    // The temporary file cannot be created where a folder of its name stands.
    std::filesystem::path blocker = path_;
    blocker += ".tmp" + std::to_string(::getpid());
    std::filesystem::create_directory(blocker);
    EXPECT_EQ(write_(file(), "srcpath", "B"), 0);
    EXPECT_EQ(read(), "srcpath=A\n");
    std::filesystem::remove(blocker);
    EXPECT_EQ(
        write_((path_.parent_path() / "missing" / "Tabulon.tvq").string().c_str(), "srcpath", "B"),
        0);
    EXPECT_EQ(write_(file(), "srcpath", "two\nlines"), 0);
    EXPECT_EQ(read(), "srcpath=A\n");
}

}  // namespace
