// The run's folders and output paths as pure functions: folder spellings, the mirrored path on
// whole path components, and the names one run's outputs take.

#include "run_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../test_names.h"
#include "path_text.h"
#include "run_common.h"
#include "run_failure.h"
#include "run_outputs.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;

struct MirrorCase {
    const char* what;
    const char* source;
    const char* save;
    const char* input;
    const char* mirrored;  // null: the input lies outside the source folder
};

class MirroredPath : public ::testing::TestWithParam<MirrorCase> {};

// Both folders are made absolute first, as mirroredPath is given only the finished RunFolders. A
// row then either compares the joined path or, with a null mirrored, needs a RunFailure; a call
// that returns there reaches ADD_FAILURE.
TEST_P(MirroredPath, JoinsTheSaveFolderAndThePathBelowTheSourceFolder) {
    const MirrorCase& c = GetParam();
    const RunFolders folders =
        absoluteFolders(files::pathFromUtf8(c.source), files::pathFromUtf8(c.save));
    if (c.mirrored) {
        EXPECT_EQ(files::utf8FromPath(mirroredPath(files::pathFromUtf8(c.input), folders)),
                  c.mirrored);
        return;
    }
    try {
        mirroredPath(files::pathFromUtf8(c.input), folders);
        ADD_FAILURE() << "no failure for " << c.input;
    } catch (const RunFailure& failure) {
        EXPECT_NE(failure.text().find(files::utf8FromPath(fs::path(files::pathFromUtf8(c.input)))),
                  std::string::npos)
            << failure.text();
        EXPECT_NE(failure.text().find("文件不在源文件夹内"), std::string::npos) << failure.text();
    }
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(
    Spellings, MirroredPath,
    ::testing::Values(
        MirrorCase{"drive root with slash", "E:/", "F:\\out", "E:\\a\\b.xls", "F:\\out\\a\\b.xls"},
        MirrorCase{"drive root with backslash", "E:\\", "F:/out/", "E:\\a.xls", "F:\\out\\a.xls"},
        MirrorCase{"save on a drive root", "E:\\in", "F:\\", "E:\\in\\a.xls", "F:\\a.xls"},
        MirrorCase{"unc share", "\\\\server\\share\\in", "E:\\out",
                   "\\\\server\\share\\in\\Sub\\a.xls", "E:\\out\\Sub\\a.xls"},
        MirrorCase{"unc share with slashes", "//server/share/in/", "E:\\out",
                   "\\\\server\\share\\in\\a.xls", "E:\\out\\a.xls"},
        MirrorCase{"save on a unc share", "E:\\in", "\\\\srv\\share\\out\\", "E:\\in\\Sub\\a.xls",
                   "\\\\srv\\share\\out\\Sub\\a.xls"},
        MirrorCase{"unc input below a drive folder", "E:\\in", "E:\\out", "\\\\srv\\in\\a.xls",
                   nullptr},
        MirrorCase{"climbing out of a unc share", "\\\\srv\\share\\in", "E:\\out",
                   "\\\\srv\\share\\in\\..\\x.xls", nullptr},
        MirrorCase{"mixed separators", "E:\\in/sub\\", "E:/out\\", "E:\\in\\sub\\x.csv",
                   "E:\\out\\x.csv"},
        MirrorCase{"repeated separators", "E:\\\\in\\\\", "E:\\out", "E:\\in\\\\Sub\\x.csv",
                   "E:\\out\\Sub\\x.csv"},
        MirrorCase{"name sharing the folder prefix", "E:\\in", "E:\\out", "E:\\input\\x.csv",
                   nullptr},
        MirrorCase{"another drive", "E:\\in", "E:\\out", "F:\\in\\x.csv", nullptr},
        MirrorCase{"climbing out", "E:\\in", "E:\\out", "E:\\in\\..\\x.csv", nullptr}),
    NamedByWhat());
#else
// Only the leading source folder is exchanged: /data/a/data/b.csv gives /out/a/data/b.csv, with
// the inner data kept. Dots are resolved before comparing, so /data/./x/.. stands for /data, and
// /data/../etc/x.csv lies outside. The source folder itself has nothing below it to mirror and is
// refused like an outside path.
INSTANTIATE_TEST_SUITE_P(
    Spellings, MirroredPath,
    ::testing::Values(
        MirrorCase{"plain", "/data", "/out", "/data/a/data/b.csv", "/out/a/data/b.csv"},
        MirrorCase{"trailing separator on source", "/data/", "/out", "/data/Sub/b.csv",
                   "/out/Sub/b.csv"},
        MirrorCase{"trailing separator on both", "/data/", "/out/", "/data/a.csv", "/out/a.csv"},
        MirrorCase{"repeated separators", "/data//x//", "/out///", "/data/x/a.csv", "/out/a.csv"},
        MirrorCase{"repeated separators in the input", "/data", "/out", "/data//Sub//b.csv",
                   "/out/Sub/b.csv"},
        MirrorCase{"dot and dot dot parts", "/data/./x/..", "/out/sub/..", "/data/a.csv",
                   "/out/a.csv"},
        MirrorCase{"root as source", "/", "/out", "/a/b.csv", "/out/a/b.csv"},
        MirrorCase{"root as save", "/data", "/", "/data/Sub/a.csv", "/Sub/a.csv"},
        MirrorCase{"save is source", "/src", "/src/.", "/src/f.csv", "/src/f.csv"},
        MirrorCase{"source text repeated below", "/in", "/in/out", "/in/x/in/y.xlsx",
                   "/in/out/x/in/y.xlsx"},
        MirrorCase{"name sharing the folder prefix", "/data", "/out", "/database/x.csv", nullptr},
        MirrorCase{"climbing out", "/data", "/out", "/data/../etc/x.csv", nullptr},
        MirrorCase{"the source folder itself", "/data", "/out", "/data/", nullptr}),
    NamedByWhat());
#endif

struct FolderCase {
    const char* what;
    const char* typed;
    const char* normal;  // relative to the working directory when not absolute
};

class NormalFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(NormalFolder, IsAbsoluteWithoutDotsRepeatsOrTrailingSeparator) {
    fs::path expected = files::pathFromUtf8(GetParam().normal);
    // A relative row is measured from the current folder, so with /w as working directory src/ is
    // expected to become /w/src.
    if (!expected.has_root_directory()) expected = fs::current_path() / expected;
    EXPECT_EQ(files::utf8FromPath(normalFolder(files::pathFromUtf8(GetParam().typed))),
              files::utf8FromPath(expected));
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(
    Spellings, NormalFolder,
    ::testing::Values(FolderCase{"drive root", "E:/", "E:\\"},
                      FolderCase{"drive root backslash", "E:\\", "E:\\"},
                      FolderCase{"trailing and mixed", "E:\\a/b\\", "E:\\a\\b"},
                      FolderCase{"unc", "\\\\srv\\share\\in\\", "\\\\srv\\share\\in"},
                      FolderCase{"unc with slashes and dots", "//srv/share/in/./x/..",
                                 "\\\\srv\\share\\in"},
                      FolderCase{"relative", "src\\", "src"}),
    NamedByWhat());
#else
// A trailing separator goes except where it is the root itself: /// becomes /, not an empty path.
// In /a//b/./c/../ the c and the dots after it cancel out, which leaves /a/b.
INSTANTIATE_TEST_SUITE_P(
    Spellings, NormalFolder,
    ::testing::Values(FolderCase{"root", "/", "/"}, FolderCase{"root repeated", "///", "/"},
                      FolderCase{"trailing", "/a/b/", "/a/b"},
                      FolderCase{"repeats and dots", "/a//b/./c/../", "/a/b"},
                      FolderCase{"relative", "src/", "src"},
                      FolderCase{"relative with dots", "./src/../out/.", "out"}),
    NamedByWhat());
#endif

#ifdef _WIN32
const fs::path kBase = files::pathFromUtf8("E:\\out");
#else
const fs::path kBase = files::pathFromUtf8("/out");
#endif

// All claims go to one RunOutputs, so each expectation depends on the claims above it and the
// order of the lines matters.
TEST(RunOutputs, TheLaterOfTwoEqualNamesGetsTheNextFreeNumberBeforeItsExtension) {
    RunOutputs outputs;
    EXPECT_EQ(outputs.claim(kBase / "legal_Q_1.csv"), kBase / "legal_Q_1.csv");
    EXPECT_EQ(outputs.claim(kBase / "legal_Q_1.csv"), kBase / "legal_Q_1_2.csv");
    EXPECT_EQ(outputs.claim(kBase / "legal_Q_1.csv"), kBase / "legal_Q_1_3.csv");
    // Without an extension the number goes at the very end.
    EXPECT_EQ(outputs.claim(kBase / "README"), kBase / "README");
    EXPECT_EQ(outputs.claim(kBase / "README"), kBase / "README_2");
    // Only the last extension is split off: Report.CSV.xlsx has the stem Report.CSV, and the
    // number lands between the two.
    EXPECT_EQ(outputs.claim(kBase / "Report.CSV.xlsx"), kBase / "Report.CSV.xlsx");
    EXPECT_EQ(outputs.claim(kBase / "Report.CSV.xlsx"), kBase / "Report.CSV_2.xlsx");
    // A numbered name that an earlier output took for itself is skipped.
    EXPECT_EQ(outputs.claim(kBase / "a_2.xlsx"), kBase / "a_2.xlsx");
    EXPECT_EQ(outputs.claim(kBase / "a.xlsx"), kBase / "a.xlsx");
    // a_2.xlsx is held by an earlier claim, so the search for a free number goes on to 3.
    EXPECT_EQ(outputs.claim(kBase / "a.xlsx"), kBase / "a_3.xlsx");
    // Another folder is another name.
    EXPECT_EQ(outputs.claim(kBase / "Sub" / "legal_Q_1.csv"), kBase / "Sub" / "legal_Q_1.csv");
}

TEST(RunOutputs, NamesAreComparedAsTheFileSystemComparesThem) {
    RunOutputs outputs;
    // Asking does not claim: the next line still gets the plain name.
    EXPECT_FALSE(outputs.isTaken(kBase / "a.xlsx"));
    // The path comes back as it was spelled, with Sub and the two dots, but is remembered by the
    // place it means, which is why a.xlsx counts as taken afterwards.
    EXPECT_EQ(outputs.claim(kBase / "Sub" / ".." / "a.xlsx"), kBase / "Sub" / ".." / "a.xlsx");
    EXPECT_TRUE(outputs.isTaken(kBase / "a.xlsx"));
    EXPECT_EQ(outputs.claim(kBase / "a.xlsx"), kBase / "a_2.xlsx");
#ifdef _WIN32
    // Case is ignored here, so A.XLSX meets a.xlsx and its first substitute A_2.XLSX meets
    // a_2.xlsx; 3 is the first free number, and the name keeps its own capitals.
    EXPECT_TRUE(outputs.isTaken(kBase / "A.XLSX"));
    EXPECT_EQ(outputs.claim(kBase / "A.XLSX"), kBase / "A_3.XLSX");
#else
    // Names that differ in case are different names here, so no number is needed.
    EXPECT_FALSE(outputs.isTaken(kBase / "A.XLSX"));
    EXPECT_EQ(outputs.claim(kBase / "A.XLSX"), kBase / "A.XLSX");
#endif
}

}  // namespace
}  // namespace tabulon
