#include <gtest/gtest.h>

#include "../test_names.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "atomic_file.h"
#include "ini_edit.h"
#include "shared_library.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using tabulon::settings::NewFile;
using tabulon::settings::readIniValue;
using tabulon::settings::replaceFileAtomically;
using tabulon::settings::setIniValue;

// One edit: the whole text before, the key and value to set, and the whole text expected after, so
// a changed line end elsewhere also fails the case.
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

// An existing key has only its value exchanged, and its line end stays. A missing key is appended
// with the line end the file already uses; a last line without one is closed first, so
// "srcpath=A\n x" becomes "srcpath=A\n x\nsavepath=B\n". An empty file has no style to copy and
// gets the platform's.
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

// The reader ends a value at a line end and at the next "key=". Stored as it is, "/x/srcpath=y"
// would read back as "/x/", so the edit returns no text at all instead of a shortened value.
TEST(IniEdit, RefusesAValueThatWouldNotReadBackAsItIs) {
    EXPECT_FALSE(setIniValue("srcpath=A\n", "srcpath", "a\nb").has_value());
    EXPECT_FALSE(setIniValue("srcpath=A\n", "srcpath", "a\rb").has_value());
    EXPECT_FALSE(setIniValue("srcpath=A\n", "srcpath", "/x/srcpath=y").has_value());
}

// One edit that may have to be refused; `refused` says whether setIniValue must return nothing. An
// accepted result is judged by what the reader finds in it, not by its exact text.
struct GuardCase {
    const char* what;
    std::string content, key, value;
    bool refused;
};

class IniEditGuard : public testing::TestWithParam<GuardCase> {};

// Whatever the value, the next start reads the new value for the key written and, for every
// other key, what it read before; a value that would change that is refused.
TEST_P(IniEditGuard, NeverChangesWhatTheReaderFindsForAnotherKey) {
    const GuardCase& c = GetParam();
    auto edited = setIniValue(c.content, c.key, c.value);
    ASSERT_EQ(!edited.has_value(), c.refused) << c.what;
    // A refused edit has no text to read back; the refusal itself was checked above.
    if (!edited) return;
    EXPECT_EQ(readIniValue(*edited, c.key), c.value) << c.what;
    // These are the keys the table uses. The one just written is skipped because its value is
    // meant to change.
    for (const char* other : {"srcpath", "savepath", "lang"}) {
        if (other == c.key) continue;
        EXPECT_EQ(readIniValue(*edited, other), readIniValue(c.content, other))
            << c.what << ": " << other;
    }
}

// The first "key=" in the file wins, so the order of the lines decides. With savepath ahead,
// "/o/srcpath=x" would make srcpath read as x instead of A and is refused; with the srcpath line
// ahead, A is still found first and the same value is accepted. A key that is absent must stay
// absent, so such a value is refused there too.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniEditGuard,
    testing::Values(
        GuardCase{"save folder holding srcpath= ahead of it", "savepath=B\nsrcpath=A\n", "savepath",
                  "/o/srcpath=x", true},
        GuardCase{"save folder holding srcpath= after it", "srcpath=A\nsavepath=B\n", "savepath",
                  "/o/srcpath=x", false},
        GuardCase{"save folder holding srcpath= with srcpath absent", "savepath=B\n", "savepath",
                  "/o/srcpath=x", true},
        GuardCase{"source folder holding savepath= ahead of it", "srcpath=A\nsavepath=B\n",
                  "srcpath", "/i/savepath=x", true},
        GuardCase{"source folder holding savepath= after it", "savepath=B\nsrcpath=A\n", "srcpath",
                  "/i/savepath=x", false},
        GuardCase{"source folder holding savepath= in an empty file", "", "srcpath",
                  "/i/savepath=x", true},
        GuardCase{"source folder holding its own key", "savepath=B\nsrcpath=A\n", "srcpath",
                  "/i/srcpath=x", true},
        GuardCase{"save folder holding its own key", "srcpath=A\nsavepath=B\n", "savepath",
                  "/o/savepath=x", true},
        GuardCase{"source folder holding a line end", "srcpath=A\nsavepath=B\n", "srcpath",
                  "/i\nsavepath=x", true},
        GuardCase{"save folder holding a carriage return", "savepath=B\r\nsrcpath=A\r\n",
                  "savepath", "/o\rx", true},
        GuardCase{"another line's key", "srcpath=A\nlang=zh\n", "srcpath", "/i/lang=en", true},
        GuardCase{"another line's key ahead of it", "lang=zh\nsrcpath=A\n", "srcpath", "/i/lang=en",
                  false},
        GuardCase{"an equals sign alone", "srcpath=A\nsavepath=B\n", "srcpath", "D:\\a=b", false}),
    NamedByWhat());

using Writer = int (*)(const char*, const char*, const char*);

// Loads the built settings library and calls its writer by its exported name, as a C function
// taking path, key and value, on a file in a temporary folder. The file does not exist until a
// test calls put().
class SupportLibrary : public testing::Test {
  protected:
    void SetUp() override {
        // Both checks are fatal, so no test body runs with a null write_.
        ASSERT_TRUE(library_.loaded()) << library_.error();
        write_ = library_.function<Writer>("Pell_IniSetValueToFile");
        ASSERT_NE(write_, nullptr);
        path_ = std::filesystem::path(dir_.path().toStdString()) / "Tabulon.tvq";
    }
    // The settings file's path as the program hands it over: GBK text (the temporary folder's
    // name is ASCII, the same in every encoding).
    const char* file() const {
        // The text is kept in a member so that the returned pointer outlives this call; it holds
        // until file() is called again.
        pathText_ = path_.string();
        return pathText_.c_str();
    }
    std::string read() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The temporary stream closes at the end of the statement, so the library sees the complete
    // file.
    void put(const std::string& bytes) const { std::ofstream(path_, std::ios::binary) << bytes; }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_.parent_path()))
            names.push_back(e.path().filename().string());
        return names;
    }

    QTemporaryDir dir_;
    // write_ points into this library and can be called only while it stays loaded.
    tabulon::testdoubles::SharedLibrary library_{TABULON_SETTINGS_LIBRARY};
    Writer write_ = nullptr;
    std::filesystem::path path_;
    mutable std::string pathText_;
};

TEST_F(SupportLibrary, WritesTheKeyThroughAnAtomicReplace) {
    put("# keep me\r\nsrcpath=old\r\nsavepath=\r\n");
    // Any result but zero means success. The value is passed as GBK bytes and must arrive in the
    // file unconverted.
    EXPECT_NE(write_(file(), "srcpath", "/new/\xca\xfd\xbe\xdd"), 0);
    EXPECT_EQ(read(), "# keep me\r\nsrcpath=/new/\xca\xfd\xbe\xdd\r\nsavepath=\r\n");
    // The second call edits what the first one wrote: the new srcpath stays and the empty savepath
    // is filled.
    EXPECT_NE(write_(file(), "savepath", "/out"), 0);
    EXPECT_EQ(read(), "# keep me\r\nsrcpath=/new/\xca\xfd\xbe\xdd\r\nsavepath=/out\r\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"Tabulon.tvq"});  // no temporary left
}

TEST_F(SupportLibrary, AFailedWriteLeavesTheFileAsItWasAndReportsZero) {
    put("srcpath=A\n");
    // The temporary file cannot be created where a folder of its name stands.
    std::filesystem::path blocker = path_;
    // The temporary file is named after the settings file plus ".tmp" and the process id. The
    // library runs inside this process, so the id is the same.
    blocker += ".tmp" + std::to_string(::getpid());
    std::filesystem::create_directory(blocker);
    EXPECT_EQ(write_(file(), "srcpath", "B"), 0);
    EXPECT_EQ(read(), "srcpath=A\n");
    // With the blocker gone, the failures below have causes of their own: a folder that does not
    // exist, and a value the edit refuses.
    std::filesystem::remove(blocker);
    EXPECT_EQ(
        write_((path_.parent_path() / "missing" / "Tabulon.tvq").string().c_str(), "srcpath", "B"),
        0);
    EXPECT_EQ(write_(file(), "srcpath", "two\nlines"), 0);
    EXPECT_EQ(read(), "srcpath=A\n");
}

// A folder that takes no new file, whatever the rights of the user running the test.
NewFile refusedFolder(const std::filesystem::path&, const std::string&) { return NewFile::Refused; }

// Puts refusedFolder in place of the function that creates new files, so the fallback to writing
// in place can be tested even as root.
class FolderRefusingNewFiles : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = std::filesystem::path(dir_.path().toStdString()) / "Tabulon.tvq";
        tabulon::settings::setNewFileWriter(refusedFolder);
    }
    // The writer is shared by the whole process. The framework calls TearDown after a failed test
    // too, so the refusal cannot reach later tests.
    void TearDown() override { tabulon::settings::setNewFileWriter(nullptr); }
    std::string read() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t entries() const {
        auto range = std::filesystem::directory_iterator(path_.parent_path());
        return static_cast<size_t>(std::distance(begin(range), end(range)));
    }

    QTemporaryDir dir_;
    std::filesystem::path path_;
};

TEST_F(FolderRefusingNewFiles, RewritesTheWritableSettingsFileInPlace) {
    // The old text is longer than the new one on purpose: a rewrite that did not cut the file
    // would leave the old tail behind.
    std::ofstream(path_, std::ios::binary) << "srcpath=a much longer old value\nsavepath=\n";
    EXPECT_TRUE(replaceFileAtomically(path_, "srcpath=/new\nsavepath=\n"));
    EXPECT_EQ(read(), "srcpath=/new\nsavepath=\n");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FolderRefusingNewFiles, CreatesNoSettingsFileThatIsMissing) {
    // Writing in place needs a file that is already there; with none, the call fails and must not
    // create one.
    EXPECT_FALSE(replaceFileAtomically(path_, "srcpath=/new\n"));
    EXPECT_EQ(entries(), 0u);
}

#ifndef _WIN32
// The same with the folder's real rights: a child process (as "nobody" when the test runs as
// root, whom no right stops) writes into a folder without write rights.
TEST(SettingsFileInAReadOnlyFolder, IsRewrittenInPlaceWhenTheFileItselfIsWritable) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::filesystem::path path = std::filesystem::path(dir.path().toStdString()) / "Tabulon.tvq";
    std::ofstream(path, std::ios::binary) << "srcpath=\nsavepath=\n";
    // The file may be written by everybody while its folder takes no new entry, so writing in
    // place is the only way left.
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0555), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because the right to change it is lost with the user id. Exit
        // statuses 3, 4 and 5 tell a failed drop, a folder that took a file and a failed
        // replacement apart.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        // The folder really refuses new files to this process.
        std::filesystem::path probe = path.parent_path() / "probe";
        // If this file could be created, a success below would say nothing about writing in place.
        int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd >= 0) ::_exit(4);
        ::_exit(replaceFileAtomically(path, "srcpath=/in\nsavepath=\n") ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(dir.path().toLocal8Bit().constData(), 0755);
    // The folder has its write permission back by now, so QTemporaryDir can delete its content
    // even if a check from here on fails.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "srcpath=/in\nsavepath=\n");
}
#endif

}  // namespace
