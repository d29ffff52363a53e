// One failure, one message: a save sub-folder that cannot be created, and a source folder that
// cannot be listed, read the same in the three conversions (headline, folder, cause).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "csv_to_xlsx.h"
#include "recording_host.h"
#include "run_common.h"
#include "run_failure.h"
#include "run_folders.h"
#include "scripted_automation.h"
#include "xls_to_xlsx.h"
#include "xlsx_fixture.h"
#include "xlsx_to_csv.h"

#ifndef _WIN32
#include "path_text.h"
#include "plain_user.h"
#endif

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using testdoubles::Folders;
using testdoubles::RecordingHost;
using testing::ElementsAre;
using testing::StartsWith;

// One row of the table behind the parameterized test. Each `run` builds its converter's own
// options from the same two folders and reports only through the host, so one test body can check
// all three.
struct Conversion {
    const char* name;
    const char* input;  // a file name the conversion lists
    std::function<void(const Folders&, RecordingHost&)> run;
};

const Conversion kConversions[] = {
    {"xlsx2csv", "book.xlsx",
     [](const Folders& folders, RecordingHost& host) {
         XlsxToCsvOptions options;
         options.sourceFolder = folders.source;
         options.saveFolder = folders.save;
         runXlsxToCsv(options, host);
     }},
    {"csv2xlsx", "table.csv",
     [](const Folders& folders, RecordingHost& host) {
         CsvToXlsxOptions options;
         options.sourceFolder = folders.source;
         options.saveFolder = folders.save;
         options.encoding = kDetectEncoding;
         options.delimiterChoice = kDelimiterComma;
         runCsvToXlsx(options, host);
     }},
    {"xls2xlsx", "book.xlsx",
     [](const Folders& folders, RecordingHost& host) {
         XlsToXlsxOptions options{folders.source, folders.save};
         testdoubles::ScriptedBackend backend;
         runXlsToXlsx(options, host, backend);
     }},
};

// Creates the parent folders first, so a path such as source/sub/table.csv works in an empty
// source. The extension picks the content: a .csv gets the single line "a,b", anything else a
// workbook whose only cell is A1 = 1.
void writeInput(const fs::path& path) {
    fs::create_directories(path.parent_path());
    if (path.extension() == ".csv") {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // a conversion reads them.
        std::ofstream(path) << "a,b\n";
    } else {
        testdoubles::writeWorkbook(
            path,
            {{{"Sheet1", testdoubles::row(1, testdoubles::num("A1", "1")), {}, false}}, {}, false});
    }
}

class FolderFailure : public ::testing::TestWithParam<Conversion> {};

TEST_P(FolderFailure, ASaveSubFolderThatCannotBeCreatedNamesItAndTheCause) {
    const Conversion& c = GetParam();
    Folders folders;
    writeInput(folders.source / "sub" / c.input);
    // A regular file already holds the name "sub", so the folder for source/sub cannot be made.
    // Unlike a permission, this also stops root.
    std::ofstream(folders.save / "sub") << "a file where the folder goes";
    RecordingHost host;
    c.run(folders, host);
    // ElementsAre with one matcher demands exactly one message. The prefix match ends at the cause
    // label because the system's wording after it may differ.
    EXPECT_THAT(host.messages,
                ElementsAre(StartsWith(std::string(kErrTitle) + "|保存文件夹无法创建\n文件夹：" +
                                       files::utf8FromPath(folders.save / "sub") + "\n原因：")));
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Conversions, FolderFailure, ::testing::ValuesIn(kConversions),
                         [](const auto& param) { return std::string(param.param.name); });

#ifndef _WIN32
// The one message of a source folder that cannot be listed, as a plain user sees it (folder
// permissions do not bind root).
TEST(SourceFolderUnreadable, IsTheHeadlineTheFolderAndTheCause) {
    Folders folders;
    // Lets another user pass through the root to reach the source folder.
    fs::permissions(folders.root, fs::perms::all);
    // Execute without read allows entering the folder but not listing it. Both bits are set
    // because the plain user may be its owner or someone else.
    fs::permissions(folders.source, fs::perms::owner_exec | fs::perms::others_exec);
    const RunFolders run = absoluteFolders(folders.source, folders.save);
    const std::string text = testdoubles::asPlainUser([&] {
        RecordingHost host;
        try {
            runInputs({}, run, {"csv"}, host);
        } catch (const RunFailure& failure) {
            return failure.text();
        }
        // Reached only if listing succeeds; the comparison below then fails with a readable value.
        return std::string("no failure");
    });
    // Restores the owner's access, without which an ordinary owner could not list or remove the
    // folder's entries.
    fs::permissions(folders.source, fs::perms::owner_all);
    EXPECT_EQ(text, "源文件夹无法读取\n文件夹：" + files::utf8FromPath(folders.source) +
                        "\n原因：Permission denied");
}
#endif

}  // namespace
}  // namespace tabulon
