#include <gtest/gtest.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../native_join.h"
#include "pellkit.h"
#ifndef _WIN32
#include "plain_user.h"
#endif

namespace fs = std::filesystem;
using tabulon::pellkit::get_files_list;
using tabulon::pellkit::ListError;
#ifndef _WIN32
using tabulon::testdoubles::asPlainUser;
#endif

namespace {

// Symbolic links need a privilege on Windows, and this C++ library makes none there.
bool symbolicLinksCanBeMade() {
#ifdef _WIN32
    return false;
#else
    return true;
#endif
}

class FilesList : public testing::Test {
  protected:
    void SetUp() override {
        // The process number keeps test processes running side by side apart. Tests within one
        // process share this path, so it is emptied before each of them.
        root_ = fs::temp_directory_path() / ("pellkit-list-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        // remove_all needs to read and change the root, so the owner's rights are added back
        // first. This does not reach sub-folders: a test that locks one must open it again itself.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }
    // Makes the missing parent folders too, so a test can name "m/k/x.csv" without any
    // preparation.
    void touch(const fs::path& relative) {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << "x";
    }
    std::string rootText() const { return root_.string(); }

    fs::path root_;
};

// Within a folder the files come first and its sub-folders follow, so "m/w.csv" precedes
// "m/k/x.csv" although k sorts before w. The extension matches in any case. Left out are "~$a.csv"
// for its prefix, "csv" for having no extension and "k.csv.bak" because only the last extension
// counts.
TEST_F(FilesList, ListsFilesByNameThenSubFoldersDepthFirst) {
    for (const char* f : {"b.csv", "a.CSV", "~$a.csv", "note.txt", "csv", "z/2.csv", "z/1.Csv",
                          "m/k/x.csv", "m/w.csv", "m/k.csv.bak"})
        touch(f);
    std::vector<std::string> names = {"a.CSV",     "b.csv",   "m/w.csv",
                                      "m/k/x.csv", "z/1.Csv", "z/2.csv"};
    if (symbolicLinksCanBeMade()) {
        fs::create_directory_symlink(root_ / "m", root_ / "link-to-m");  // would loop if followed
        fs::create_symlink(root_ / "b.csv", root_ / "c.csv");  // a link to a file is a file
        // The link sorts after a.CSV and b.csv, hence position 2.
        names.insert(names.begin() + 2, "c.csv");
    }
    std::string r = rootText();
    std::vector<std::string> expected;
    for (const std::string& name : names) expected.push_back(nativeJoin(r, name));
    EXPECT_EQ(get_files_list(r, {"csv"}), expected);
}

TEST_F(FilesList, AnOutputsTemporaryLeftInTheSourceFolderIsNeverListed) {
    // What a killed conversion may leave beside its output: a hidden name ending in
    // ".tabulon-part", for every kind of output, or in ".xlsx" for a workbook saved by the
    // spreadsheet application.
    for (const char* f :
         {".~a.csv.0123456789abcdef.tabulon-part", ".~b.xlsx.fedcba9876543210.tabulon-part",
          ".~c.xls.0000000000000000.tabulon-part", ".~e.xls.0123abcd.xlsx",
          ".~f.xlsx.89abcdef.xlsx", "d.xlsx"})
        touch(f);
    EXPECT_TRUE(get_files_list(rootText(), {"csv"}).empty());
    EXPECT_EQ(get_files_list(rootText(), {"xlsx", "xls"}),
              std::vector<std::string>{nativeJoin(rootText(), "d.xlsx")});
}

TEST_F(FilesList, KeepsTheFolderTextExactlyAsPassed) {
    touch("s/a.xls");
    touch("s/b.xlsx");
    // Normalising the path would drop the "/./", so the expected texts show that the folder is
    // passed through as given.
    std::string text = rootText() + "/./s";
    EXPECT_EQ(get_files_list(text, {"xlsx", "xls"}),
              (std::vector<std::string>{nativeJoin(text, "a.xls"), nativeJoin(text, "b.xlsx")}));
    // A folder text that already ends in a separator gets no second one. Asking for "xls" must not
    // bring in b.xlsx: the extension is compared whole.
    EXPECT_EQ(get_files_list(text + "/", {"xls"}), (std::vector<std::string>{text + "/a.xls"}));
    EXPECT_TRUE(get_files_list(text, {"csv"}).empty());
}

TEST_F(FilesList, TheLeftOutFolderIsNotEnteredHoweverItIsSpelled) {
    for (const char* f : {"a.csv", "out/old.csv", "out/deep/x.csv", "sub/b.csv", "sub/out/c.csv"})
        touch(f);
    const std::string r = rootText();
    // The second spelling has a detour and a trailing slash, and the link below has another name
    // altogether, so comparing texts is not enough to recognise the folder.
    std::vector<std::string> spellings = {r + "/out", r + "/sub/../out/"};
    if (symbolicLinksCanBeMade()) {
        fs::create_directory_symlink(root_ / "out", root_ / "link-to-out");
        spellings.push_back(r + "/link-to-out");
    }
    auto listed = [&r](std::initializer_list<const char*> names) {
        std::vector<std::string> paths;
        for (const char* name : names) paths.push_back(nativeJoin(r, name));
        return paths;
    };
    // "sub/out" stays in the list: the folder is left out by what it is, not by its last name.
    const std::vector<std::string> withoutOut = listed({"a.csv", "sub/b.csv", "sub/out/c.csv"});
    for (const std::string& leftOut : spellings)
        EXPECT_EQ(get_files_list(r, {"csv"}, leftOut), withoutOut) << leftOut;
    EXPECT_EQ(get_files_list(r, {"csv"}, r + "/sub/out"),
              listed({"a.csv", "out/old.csv", "out/deep/x.csv", "sub/b.csv"}));
    // The listed folder itself is never left out.
    EXPECT_EQ(get_files_list(r + "/sub", {"csv"}, r + "/sub"),
              (std::vector<std::string>{nativeJoin(r + "/sub", "b.csv"),
                                        nativeJoin(r + "/sub", "out/c.csv")}));
    // An empty text leaves nothing out. The count stays at the five files made above, as the link
    // to "out" is not entered.
    EXPECT_EQ(get_files_list(r, {"csv"}, "").size(), 5u);
}

#ifndef _WIN32
TEST_F(FilesList, ALinkToNothingIsLeftOut) {
    touch("a.csv");
    fs::create_symlink(root_ / "gone.csv", root_ / "b.csv");
    EXPECT_EQ(get_files_list(rootText(), {"csv"}),
              std::vector<std::string>{nativeJoin(rootText(), "a.csv")});
}
#endif

#ifdef _WIN32
// Past 260 characters Windows finds a file only by its "\\?\" name, and this C++ library asks
// by the plain one: a workbook that deep is listed or named in an error, never passed over.
TEST_F(FilesList, AWorkbookDeeperThanTwoHundredSixtyCharactersIsNotPassedOver) {
    // Holds the full "\\?\" path of each level, the root first, so that the folders can later be
    // removed from the innermost outwards; `relative` follows the same levels without the prefix.
    std::vector<std::wstring> folders = {L"\\\\?\\" + fs::absolute(root_).wstring()};
    fs::path relative;
    while (folders.back().size() < 320) {
        const std::wstring folder =
            L"folder-" + std::wstring(40, L'x') + std::to_wstring(folders.size());
        folders.push_back(folders.back() + L"\\" + folder);
        relative /= folder;
        ASSERT_TRUE(CreateDirectoryW(folders.back().c_str(), nullptr)) << GetLastError();
    }
    const std::wstring deepFile = folders.back() + L"\\deep.csv";
    CloseHandle(CreateFileW(deepFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    touch("top.csv");
    try {
        const std::vector<std::string> listed = get_files_list(rootText(), {"csv"});
        ASSERT_EQ(listed.size(), 2u);
        // Files precede sub-folders, so top.csv is first and the deep file last.
        EXPECT_EQ(listed.back(), nativeJoin(rootText(), (relative / "deep.csv").string()));
    } catch (const ListError& e) {
        EXPECT_EQ(e.folder().rfind(rootText(), 0), 0u) << e.folder();
        EXPECT_GT(e.folder().size(), 260u) << e.folder();
        EXPECT_EQ(e.cause(), "路径超过260个字符");
    }
    // Removed by their "\\?\" names, which this C++ library's remove_all does not take.
    EXPECT_TRUE(DeleteFileW(deepFile.c_str()));
    // RemoveDirectoryW takes only empty folders, so the deepest goes first. Entry 0 is the root,
    // which is left to TearDown.
    while (folders.size() > 1) {
        EXPECT_TRUE(RemoveDirectoryW(folders.back().c_str()));
        folders.pop_back();
    }
}
#endif

TEST_F(FilesList, AMissingFolderIsAnError) {
    EXPECT_THROW(get_files_list(rootText() + "/missing", {"csv"}), ListError);
}

// Windows has no folder permission that stops the owner reading it (only a read-only
// attribute), so there is nothing of this to try there.
#ifndef _WIN32
// One line per file listed, then one per part left out ("left out PATH" when it has a cause);
// "error FOLDER" for a ListError.
std::string listingLines(const std::string& folder, bool leaveOut) {
    std::vector<tabulon::pellkit::UnreadablePath> unreadable;
    std::string text;
    try {
        for (const std::string& file :
             get_files_list(folder, {"csv"}, {}, leaveOut ? &unreadable : nullptr))
            text += file + "\n";
    } catch (const ListError& e) {
        return "error " + e.folder() + "\n";
    }
    for (const auto& part : unreadable)
        text += "left out " + part.path + (part.cause.empty() ? " without a cause" : "") + "\n";
    return text;
}

TEST_F(FilesList, AFolderThatCannotBeReadIsAnErrorNamingIt) {
    touch("locked/a.csv");
    fs::permissions(root_ / "locked", fs::perms::none);
    EXPECT_EQ(asPlainUser([&] { return listingLines(rootText(), false); }),
              "error " + (root_ / "locked").string() + "\n");
    fs::permissions(root_ / "locked", fs::perms::owner_all);
}

// SOURCE "/" holds /proc, parts of which no user may read: the unreadable sub-folder is named
// and the rest of the tree listed.
TEST_F(FilesList, AnUnreadableSubFolderIsLeftOutAndNamedWhereAsked) {
    for (const char* f : {"a.csv", "locked/b.csv", "open/c.csv", "open/deep/locked/d.csv"})
        touch(f);
    for (const char* locked : {"locked", "open/deep/locked"})
        fs::permissions(root_ / locked, fs::perms::none);
    const std::string r = rootText();
    EXPECT_EQ(asPlainUser([&] { return listingLines(r, true); }),
              r + "/a.csv\n" + r + "/open/c.csv\nleft out " + r + "/locked\nleft out " + r +
                  "/open/deep/locked\n");
    for (const char* locked : {"locked", "open/deep/locked"})
        fs::permissions(root_ / locked, fs::perms::owner_all);
}

TEST_F(FilesList, TheFolderItselfMustBeReadable) {
    touch("in/a.csv");
    fs::permissions(root_ / "in", fs::perms::none);
    const std::string in = (root_ / "in").string();
    EXPECT_EQ(asPlainUser([&] { return listingLines(in, true); }), "error " + in + "\n");
    fs::permissions(root_ / "in", fs::perms::owner_all);
}
#endif

#ifdef _WIN32
// Explorer hides what Windows marks hidden and system, such as a drive's "System Volume
// Information", which no user may read; a folder marked hidden alone is the user's own.
TEST_F(FilesList, FoldersMarkedHiddenAndSystemAreNotEntered) {
    for (const char* f :
         {"a.csv", "System Volume Information/b.csv", "hidden/c.csv", "system/d.csv"})
        touch(f);
    const auto mark = [&](const char* folder, DWORD attributes) {
        return SetFileAttributesW((root_ / folder).c_str(),
                                  attributes | FILE_ATTRIBUTE_DIRECTORY) &&
               (GetFileAttributesW((root_ / folder).c_str()) & attributes) == attributes;
    };
    if (!mark("System Volume Information", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) ||
        !mark("hidden", FILE_ATTRIBUTE_HIDDEN) || !mark("system", FILE_ATTRIBUTE_SYSTEM))
        GTEST_SKIP() << "this file system keeps no hidden or system mark on a folder";
    EXPECT_EQ(get_files_list(rootText(), {"csv"}),
              (std::vector<std::string>{nativeJoin(rootText(), "a.csv"),
                                        nativeJoin(rootText(), "hidden/c.csv"),
                                        nativeJoin(rootText(), "system/d.csv")}));
    for (const char* folder : {"System Volume Information", "hidden", "system"})
        SetFileAttributesW((root_ / folder).c_str(), FILE_ATTRIBUTE_DIRECTORY);
}
#endif

}  // namespace
