#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "pellkit.h"

namespace fs = std::filesystem;
using tabulon::pellkit::get_files_list;
using tabulon::pellkit::ListError;

namespace {

class FilesList : public testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("pellkit-list-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }
    void touch(const fs::path& relative) {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << "x";
    }
    std::string rootText() const { return root_.string(); }

    fs::path root_;
};

TEST_F(FilesList, ListsFilesByNameThenSubFoldersDepthFirst) {
    for (const char* f : {"b.csv", "a.CSV", "~$a.csv", "note.txt", "csv", "z/2.csv", "z/1.Csv",
                          "m/k/x.csv", "m/w.csv", "m/k.csv.bak"})
        touch(f);
    fs::create_directory_symlink(root_ / "m", root_ / "link-to-m");  // would loop if followed
    fs::create_symlink(root_ / "b.csv", root_ / "c.csv");            // a link to a file is a file
    std::string r = rootText();
    std::vector<std::string> expected = {r + "/a.CSV",   r + "/b.csv",     r + "/c.csv",
                                         r + "/m/w.csv", r + "/m/k/x.csv", r + "/z/1.Csv",
                                         r + "/z/2.csv"};
    EXPECT_EQ(get_files_list(r, {"csv"}), expected);
}

TEST_F(FilesList, AnOutputsTemporaryLeftInTheSourceFolderIsNeverListed) {
    // What a killed conversion may leave beside its output: a hidden name ending in
    // ".tabulon-part", for every kind of output.
    for (const char* f :
         {".~a.csv.0123456789abcdef.tabulon-part", ".~b.xlsx.fedcba9876543210.tabulon-part",
          ".~c.xls.0000000000000000.tabulon-part", "d.xlsx"})
        touch(f);
    EXPECT_TRUE(get_files_list(rootText(), {"csv"}).empty());
    EXPECT_EQ(get_files_list(rootText(), {"xlsx", "xls"}),
              std::vector<std::string>{rootText() + "/d.xlsx"});
}

TEST_F(FilesList, KeepsTheFolderTextExactlyAsPassed) {
    touch("s/a.xls");
    touch("s/b.xlsx");
    std::string text = rootText() + "/./s";
    EXPECT_EQ(get_files_list(text, {"xlsx", "xls"}),
              (std::vector<std::string>{text + "/a.xls", text + "/b.xlsx"}));
    EXPECT_EQ(get_files_list(text + "/", {"xls"}), (std::vector<std::string>{text + "/a.xls"}));
    EXPECT_TRUE(get_files_list(text, {"csv"}).empty());
}

TEST_F(FilesList, TheLeftOutFolderIsNotEnteredHoweverItIsSpelled) {
    for (const char* f : {"a.csv", "out/old.csv", "out/deep/x.csv", "sub/b.csv", "sub/out/c.csv"})
        touch(f);
    fs::create_directory_symlink(root_ / "out", root_ / "link-to-out");
    const std::string r = rootText();
    const std::vector<std::string> withoutOut = {r + "/a.csv", r + "/sub/b.csv",
                                                 r + "/sub/out/c.csv"};
    for (const std::string& leftOut : {r + "/out", r + "/sub/../out/", r + "/link-to-out"})
        EXPECT_EQ(get_files_list(r, {"csv"}, leftOut), withoutOut) << leftOut;
    EXPECT_EQ(get_files_list(r, {"csv"}, r + "/sub/out"),
              (std::vector<std::string>{r + "/a.csv", r + "/out/old.csv", r + "/out/deep/x.csv",
                                        r + "/sub/b.csv"}));
    // The listed folder itself is never left out.
    EXPECT_EQ(get_files_list(r + "/sub", {"csv"}, r + "/sub"),
              (std::vector<std::string>{r + "/sub/b.csv", r + "/sub/out/c.csv"}));
    EXPECT_EQ(get_files_list(r, {"csv"}, "").size(), 5u);
}

TEST_F(FilesList, AFolderThatCannotBeReadIsAnErrorNamingIt) {
    EXPECT_THROW(get_files_list(rootText() + "/missing", {"csv"}), ListError);
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    touch("locked/a.csv");
    fs::permissions(root_ / "locked", fs::perms::none);
    try {
        get_files_list(rootText(), {"csv"});
        FAIL() << "an unreadable sub-folder was skipped";
    } catch (const ListError& e) {
        EXPECT_EQ(e.folder(), (root_ / "locked").string());
    }
    fs::permissions(root_ / "locked", fs::perms::owner_all);
}

}  // namespace
