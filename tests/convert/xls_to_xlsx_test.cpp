/*
 * Runs the whole conversion of a workbook folder against a scripted application and a recording
 * host, so no office program is needed. The fixture lays out a small source tree; a test changes
 * the options, the files, the host's answers or the calls that fail, starts the run, and then
 * compares the backend's log, what the host was told and the files on disk. All of this must be
 * arranged before the run, which consults the answers and failures as it goes. Parameterized
 * tables vary damaged inputs, early ends and stops of the application, and two tests check plain
 * functions without the fixture.
 */
#include "xls_to_xlsx.h"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

#include "../test_names.h"
#include "biff8_workbook.h"
#include "damaged_xlsx.h"
#include "file_contents.h"
#include "path_text.h"
#include "recording_host.h"
#include "run_common.h"
#include "scripted_automation.h"
#include "usable_cores.h"
#include "workbook_fixture.h"
#include "xlsx_fixture.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using tabulon::testdoubles::RecordingHost;
using tabulon::testdoubles::ScriptedBackend;
using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

// The recording host writes a box or a question as its title, a bar and its text; expected texts
// start with this.
const std::string kErr = std::string(kErrTitle) + "|";

// A source tree of three workbooks, a.xls, b.XLS and sub/c.xlsx, and an empty save folder.
class XlsToXlsxRunTest : public ::testing::Test {
  public:
    void SetUp() override {
        // One folder per process and test: ctest runs the tests side by side.
        std::string testName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A parameterized test's name holds a slash, as in
        // ShowsItsMessageQuitsAndTearsDownOnce/SaveAsFails; left in, it would nest the folder, and
        // TearDown would leave the outer one behind.
        std::replace(testName.begin(), testName.end(), '/', '-');
        root =
            fs::temp_directory_path() / ("xls2xlsx-" + std::to_string(getpid()) + "-" + testName);
        fs::remove_all(root);
        fs::create_directories(root / "src" / "sub");
        fs::create_directories(root / "save");
        // One byte keeps the files from being refused as empty, and although it is no workbook it
        // still reaches the scripted application.
        for (const char* name : {"a.xls", "b.XLS", "sub/c.xlsx"})
            std::ofstream(root / "src" / name) << "x";
        // The inputs stay unset, which makes the run take the whole source folder.
        options = {root / "src", root / "save"};
    }
    void TearDown() override { fs::remove_all(root); }

    // A path as the run names it: in the platform's own separators.
    std::string src(const std::string& rel) const { return native(root / "src" / rel); }
    std::string save(const std::string& rel) const { return native(root / "save" / rel); }
    static std::string native(fs::path path) { return files::utf8FromPath(path.make_preferred()); }
    // Host and backend belong to the fixture and gather entries over its whole life, so a second
    // call in one test would add to the first one's log; tests that run several times make new
    // ones.
    RunOutcome run() { return runXlsToXlsx(options, host, backend); }

    fs::path root;
    XlsToXlsxOptions options;
    RecordingHost host;
    ScriptedBackend backend;
};

TEST_F(XlsToXlsxRunTest, ConvertsEveryWorkbookWithOneHiddenSilentInstance) {
    RunOutcome result = run();
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 3);
    // The calls must come in just this order: setup, application, both settings, then Open, SaveAs
    // and Close for each file, and Quit before CoUninitialize. b.XLS keeps its name in the save
    // folder, as only a lower-case .xls ending gets an x.
    EXPECT_THAT(
        backend.logByOutputs(),
        ElementsAre("CoInitialize", "create Excel.Application", "Visible=0", "DisplayAlerts=0",
                    "Open " + src("a.xls"), "SaveAs " + save("a.xlsx") + " 51",
                    "Close " + src("a.xls"), "Open " + src("b.XLS"),
                    "SaveAs " + save("b.XLS") + " 51", "Close " + src("b.XLS"),
                    "Open " + src("sub/c.xlsx"), "SaveAs " + save("sub/c.xlsx") + " 51",
                    "Close " + src("sub/c.xlsx"), "Quit", "CoUninitialize"));
    ASSERT_EQ(host.statuses.size(), 4u);
    EXPECT_THAT(host.statuses[0], src("a.xls"));
    EXPECT_THAT(host.statuses[3], AllOf(StartsWith("成功转换3个文件，耗时"), EndsWith("秒!")));
    EXPECT_TRUE(fs::is_directory(root / "save" / "sub"));
    EXPECT_TRUE(host.messages.empty());
    // The one instance may keep every core of the run busy.
    EXPECT_EQ(backend.threadsPerApplication, usableCores());
}

TEST_F(XlsToXlsxRunTest, AnEmptySourceFolderStillStartsAndQuitsTheApplication) {
    // The folder is emptied but must exist again, or the run would be refused before any
    // application starts.
    fs::remove_all(root / "src");
    fs::create_directories(root / "src");
    RunOutcome result = run();
    EXPECT_TRUE(result.complete);
    EXPECT_THAT(backend.log, ElementsAre("CoInitialize", "create Excel.Application", "Visible=0",
                                         "DisplayAlerts=0", "Quit", "CoUninitialize"));
    EXPECT_THAT(host.statuses,
                ElementsAre(AllOf(StartsWith("成功转换0个文件，耗时"), EndsWith("秒!"))));
}

// The scripted backend tells names apart by case, so Excel.Application and EXCEL.Application are
// two entries. With et and ket both installed the search ends at et, and ket is not tried.
TEST_F(XlsToXlsxRunTest, TriesTheProgIdsInTableOrderAndUsesTheFirstThatWorks) {
    struct Case {
        std::set<std::string> installed;
        std::vector<std::string> tried;
    } cases[] = {
        {{"Excel.Application", "et.Application"}, {"Excel.Application"}},
        {{"EXCEL.Application"}, {"Excel.Application", "EXCEL.Application"}},
        {{"et.Application", "ket.Application"},
         {"Excel.Application", "EXCEL.Application", "et.Application"}},
        {{"ket.Application"},
         {"Excel.Application", "EXCEL.Application", "et.Application", "ket.Application"}},
    };
    for (const Case& c : cases) {
        ScriptedBackend scripted;
        scripted.installed = c.installed;
        RecordingHost quiet;
        EXPECT_EQ(runXlsToXlsx(options, quiet, scripted).converted, 3);
        std::vector<std::string> tried;
        // Keeps the name after the seven characters of "create ", so that "create et.Application"
        // gives et.Application.
        for (const std::string& entry : scripted.log)
            if (entry.rfind("create ", 0) == 0) tried.push_back(entry.substr(7));
        EXPECT_EQ(tried, c.tried);
    }
}

TEST_F(XlsToXlsxRunTest, YesToTheSkipQuestionLeavesTheFileOutAndGoesOn) {
    backend.failing = {"Open " + src("b.XLS")};
    host.answers = {true};
    RunOutcome result = run();
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 2);
    // The application's words for the cause come under the question.
    EXPECT_THAT(host.questions, ElementsAre(kErr + kSkipUnreadable + "\nOpen " + src("b.XLS") +
                                            " failed: scripted failure"));
    // The file after the skipped one is still saved, so the answer ended only that file.
    EXPECT_EQ(backend.count("SaveAs " + save("sub/c.xlsx") + " 51"), 1);
    EXPECT_THAT(host.statuses.back(), StartsWith("成功转换2个文件，耗时"));
}

TEST_F(XlsToXlsxRunTest, AnEmptyFileIsUnreadableWithoutBeingOpened) {
    std::ofstream(root / "src" / "a0.xls").flush();
    host.answers = {true};
    RunOutcome result = run();
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 3);
    // The question ends without a cause, as no application was asked and so none gave one.
    EXPECT_THAT(host.questions, ElementsAre(kErr + kSkipUnreadable));
    EXPECT_EQ(backend.count("Open " + src("a0.xls")), 0);
    EXPECT_EQ(backend.count("Open " + src("b.XLS")), 1);
}

// An .xlsx input that our own reader refuses is unopenable without the application seeing it:
// an application would repair it quietly and save a workbook with rows missing.
struct DamageCase {
    const char* what;
    testdoubles::XlsxDamage damage;
};

// The parameter comes through WithParamInterface, because TestWithParam would bring in a second
// ::testing::Test beside the fixture's.
class XlsToXlsxDamagedInputTest : public XlsToXlsxRunTest,
                                  public ::testing::WithParamInterface<DamageCase> {};

TEST_P(XlsToXlsxDamagedInputTest, ADamagedPackageGetsTheSkipQuestionAndNeverReachesTheOffice) {
    // The written package takes the place of the fixture's c.xlsx. The undamaged row is the
    // control: a workbook from the same writer must be opened and converted without a question,
    // which ties the refusal in the other rows to their damage.
    testdoubles::writeDamagedWorkbook(root / "src" / "sub" / "c.xlsx", GetParam().damage);
    host.answers = {true};
    RunOutcome result = run();
    EXPECT_TRUE(result.complete);
    bool damaged = GetParam().damage != testdoubles::XlsxDamage::None;
    EXPECT_EQ(result.converted, damaged ? 2 : 3);
    EXPECT_EQ(host.questions.size(), damaged ? 1u : 0u);
    EXPECT_EQ(backend.count("Open " + src("sub/c.xlsx")), damaged ? 0 : 1);
    EXPECT_EQ(backend.count("Open " + src("a.xls")), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, XlsToXlsxDamagedInputTest,
    ::testing::Values(DamageCase{"sound", testdoubles::XlsxDamage::None},
                      DamageCase{"wrong CRC", testdoubles::XlsxDamage::WrongCrc},
                      DamageCase{"corrupt deflate stream",
                                 testdoubles::XlsxDamage::CorruptDeflateStream},
                      DamageCase{"cut off XML", testdoubles::XlsxDamage::CutOffXml}),
    NamedByWhat());

// A package our reader refuses for a cause of its own: the question carries the reader's words,
// naming the file and the cell or the entries.
struct RefusalCase {
    const char* what;
    std::function<void(const fs::path&)> write;
    std::string named;
};

class XlsToXlsxRefusedPackageTest : public XlsToXlsxRunTest,
                                    public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(XlsToXlsxRefusedPackageTest, TheSkipQuestionNamesTheCauseAndTheOfficeNeverSeesIt) {
    const fs::path workbook = root / "src" / "sub" / "c.xlsx";
    GetParam().write(workbook);
    host.answers = {true};
    RunOutcome result = run();
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 2);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_THAT(host.questions[0], AllOf(StartsWith(kErr + kSkipUnreadable), HasSubstr("c.xlsx"),
                                         HasSubstr(GetParam().named)));
    EXPECT_EQ(backend.count("Open " + src("sub/c.xlsx")), 0);
}

// XFD is the last column of an xlsx sheet, number 24 x 676 + 6 x 26 + 4 = 16384, so XFE1 lies one
// past the edge. A1 in the same row is valid, which leaves XFE1 as the cell to be named.
void writeCellBeyondXfd(const fs::path& path) {
    testdoubles::writeWorkbook(
        path,
        {{{"Data", testdoubles::row(1, testdoubles::num("A1", "1") + testdoubles::num("XFE1", "2")),
           ""}},
         {}});
}

// Writes a sound workbook of two sheets first and then alters the finished bytes, so that the
// record of sheet2 points at the entry of sheet1 and both claim the same bytes.
void writeEntriesSharingBytes(const fs::path& path) {
    testdoubles::writeWorkbook(path,
                               {{{"One", testdoubles::row(1, testdoubles::num("A1", "1")), ""},
                                 {"Two", testdoubles::row(1, testdoubles::num("A1", "1")), ""}},
                                {}});
    // Read in full before the file is opened again, because trunc empties it.
    const std::string bytes = testdoubles::contents(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << xlsx::testing::pointRecordAt(
        bytes, "xl/worksheets/sheet2.xml", "xl/worksheets/sheet1.xml", 0);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, XlsToXlsxRefusedPackageTest,
    ::testing::Values(RefusalCase{"a cell beyond XFD", writeCellBeyondXfd, "XFE1"},
                      RefusalCase{"entries sharing bytes", writeEntriesSharingBytes,
                                  "\"xl/worksheets/sheet1.xml\" and \"xl/worksheets/sheet2.xml\""}),
    NamedByWhat());

// An .xls whose record chain is broken (4 KiB overwritten in its middle) is unopenable without
// the application seeing it: LibreOffice saved such a workbook with 27,552 of its 65,000 rows
// and reported success. The same workbook whole reaches the application.
TEST_F(XlsToXlsxRunTest, AnXlsWithABrokenRecordChainGetsTheSkipQuestionAndNeverReachesTheOffice) {
    std::string workbook = testdoubles::biff8Workbook(65'000);
    // Must be written before the replace below, which changes the same string.
    std::ofstream(root / "src" / "whole.xls", std::ios::binary) << workbook;
    // 4096 bytes are exchanged for 4096, so the length and every offset outside the block stay as
    // they were and only the records in the middle are broken.
    workbook.replace(workbook.size() / 2, 4096, 4096, '\x5A');
    std::ofstream(root / "src" / "a.xls", std::ios::binary) << workbook;
    host.answers = {true};
    RunOutcome result = run();
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 3);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_THAT(host.questions[0], AllOf(StartsWith(kErr + kSkipUnreadable), HasSubstr("a.xls")));
    EXPECT_EQ(backend.count("Open " + src("a.xls")), 0);
    EXPECT_EQ(backend.count("Open " + src("whole.xls")), 1);
}

// One row per way a run can end early: what the user sees and what the application and the
// apartment are left with.
TEST_F(XlsToXlsxRunTest, TellsTheHostHowEachFileEndedByItsIndex) {
    backend.failing = {"Open " + src("b.XLS")};
    host.answers = {true};
    ASSERT_TRUE(run().complete);
    // Indexes count from 0, and each started notice is followed by its finished one. A skipped
    // file has no output and carries the question's text, without the title, as its cause.
    EXPECT_THAT(
        host.notices,
        ElementsAre("started 0/3 " + src("a.xls"),
                    "finished 0 converted rows=- outputs=" + save("a.xlsx") + " cause=",
                    "started 1/3 " + src("b.XLS"),
                    std::string("finished 1 skipped rows=- outputs= cause=") + kSkipUnreadable +
                        "\nOpen " + src("b.XLS") + " failed: scripted failure",
                    "started 2/3 " + src("sub/c.xlsx"),
                    "finished 2 converted rows=- outputs=" + save("sub/c.xlsx") + " cause="));
}

TEST_F(XlsToXlsxRunTest, AFailedSaveIsTheFailedFileOfTheRun) {
    backend.failing = {"SaveAs " + save("b.XLS") + " 51"};
    EXPECT_FALSE(run().complete);
    // Started and finished for a.xls and for b.XLS; the run ends there, so sub/c.xlsx gives no
    // notice.
    ASSERT_EQ(host.notices.size(), 4u);
    // The application's words follow the window's text, once.
    EXPECT_THAT(host.notices[3],
                AllOf(StartsWith(std::string("finished 1 failed rows=- outputs= cause=") +
                                 kXlsToXlsxSaveFailed + "\nSaveAs "),
                      EndsWith("51 failed: scripted failure")));
}

TEST_F(XlsToXlsxRunTest, ConvertsOnlyTheListedInputsWhenGiven) {
    options.inputs = {src("sub/c.xlsx")};
    RunOutcome result = run();
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 1);
    EXPECT_EQ(backend.count("SaveAs " + save("sub/c.xlsx") + " 51"), 1);
    EXPECT_EQ(backend.count("Open " + src("a.xls")), 0);
}

struct EarlyEnd {
    const char* name;
    std::function<void(XlsToXlsxRunTest&)> arrange;
    std::string message;  // the one box shown, up to any system text ("" for none)
    bool asked;           // the skip question was shown
    bool created;         // an application object was created (and must be quit)
    bool apartment;       // the apartment was set up (and must be torn down)
    long long converted;
};

// gtest would otherwise print the row as raw bytes; it finds this function by the argument's
// namespace.
void PrintTo(const EarlyEnd& row, std::ostream* os) { *os << row.name; }

class XlsToXlsxEarlyEndTest : public XlsToXlsxRunTest,
                              public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(XlsToXlsxEarlyEndTest, ShowsItsMessageQuitsAndTearsDownOnce) {
    const EarlyEnd& row = GetParam();
    row.arrange(*this);
    RunOutcome result = run();
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.converted, row.converted);
    // An empty message stands for the end that the user chose at the skip question, which is not a
    // failure to report.
    if (row.message.empty()) {
        EXPECT_TRUE(host.messages.empty());
    } else {
        EXPECT_THAT(host.messages, ElementsAre(StartsWith(row.message)));
    }
    EXPECT_EQ(host.questions.size(), row.asked ? 1u : 0u);
    // An application that was created is quit even when it failed while being set up, and a Quit
    // that fails is not tried again.
    EXPECT_EQ(backend.count("Quit"), row.created ? 1 : 0);
    // An upper bound only, so that runs refused before the setup fit too. A CoInitialize that
    // failed is not paired with a CoUninitialize, as the row ThreadSetupFails asks.
    EXPECT_LE(backend.count("CoInitialize"), 1);
    EXPECT_EQ(backend.count("CoUninitialize"), row.apartment ? 1 : 0);
    if (row.apartment) {
        EXPECT_EQ(backend.log.back(), "CoUninitialize");
    }
    for (const std::string& status : host.statuses)
        EXPECT_EQ(status.find("成功转换"), std::string::npos) << status;
}

// Replaces the list rather than adding to it, so the last call counts. The text may be the start
// of a call: "Visible" fails Visible=0, and "Close" fails the first Close, whichever file it is
// for.
void failing(XlsToXlsxRunTest& fx, const std::string& call) { fx.backend.failing = {call}; }

// The count tells where each row stops. A failure at b.XLS leaves 1, and CloseFails leaves 0,
// because it already hits a.xls: a file saved but not closed is not converted. NoApplication names
// ket.Application, the last name tried. For OutputFolderCannotBeCreated a plain file sits where
// the folder sub is needed, so the first two files succeed. No row scripts an answer, and the host
// then says no to the skip question.
INSTANTIATE_TEST_SUITE_P(
    FailureTable, XlsToXlsxEarlyEndTest,
    ::testing::Values(
        EarlyEnd{"SourceFolderMissing",
                 [](XlsToXlsxRunTest& fx) { fx.options.sourceFolder += "/missing"; },
                 kErr + kSourceFolderMissing, false, false, false, 0},
        EarlyEnd{"SourceFolderDot", [](XlsToXlsxRunTest& fx) { fx.options.sourceFolder = "."; },
                 kErr + kSourceFolderMissing, false, false, false, 0},
        EarlyEnd{"SaveFolderMissing",
                 [](XlsToXlsxRunTest& fx) { fx.options.saveFolder += "/missing"; },
                 kErr + kSaveFolderMissing, false, false, false, 0},
        EarlyEnd{"NoApplication", [](XlsToXlsxRunTest& fx) { fx.backend.installed.clear(); },
                 kErr + kApplicationMissing + "\nnote: no ket.Application: scripted failure", false,
                 false, true, 0},
        EarlyEnd{"VisibleFails", [](XlsToXlsxRunTest& fx) { failing(fx, "Visible"); },
                 kErr + kApplicationMissing + "\nnote: Visible=0 failed: scripted failure", false,
                 true, true, 0},
        EarlyEnd{"DisplayAlertsFails", [](XlsToXlsxRunTest& fx) { failing(fx, "DisplayAlerts"); },
                 kErr + kApplicationMissing + "\nnote: DisplayAlerts=0 failed: scripted failure",
                 false, true, true, 0},
        EarlyEnd{"OpenFailsAndTheUserSaysNo",
                 [](XlsToXlsxRunTest& fx) { failing(fx, "Open " + fx.src("b.XLS")); }, "", true,
                 true, true, 1},
        EarlyEnd{"SaveAsFails",
                 [](XlsToXlsxRunTest& fx) { failing(fx, "SaveAs " + fx.save("b.XLS") + " 51"); },
                 kErr + kXlsToXlsxSaveFailed, false, true, true, 1},
        EarlyEnd{"CloseFails", [](XlsToXlsxRunTest& fx) { failing(fx, "Close"); },
                 kErr + kXlsToXlsxSaveFailed, false, true, true, 0},
        EarlyEnd{"ThreadSetupFails", [](XlsToXlsxRunTest& fx) { failing(fx, "CoInitialize"); },
                 kErr + "无法初始化自动化组件: CoInitialize failed: scripted failure", false, false,
                 false, 0},
        EarlyEnd{"OutputFolderCannotBeCreated",
                 [](XlsToXlsxRunTest& fx) { std::ofstream(fx.root / "save" / "sub") << "file"; },
                 kErr + "保存文件夹无法创建\n文件夹：", false, true, true, 2},
        EarlyEnd{"QuitFailsAfterAFailedSave",
                 [](XlsToXlsxRunTest& fx) {
                     // SaveAs without a path fails at the first file, so 0 are converted; the
                     // later failure of Quit must not replace the save's message.
                     fx.backend.failing = {"SaveAs", "Quit"};
                 },
                 kErr + kXlsToXlsxSaveFailed, false, true, true, 0}),
    [](const ::testing::TestParamInfo<EarlyEnd>& param) { return param.param.name; });

// The application stopping during a file (its process died or hung past its time limit): the
// file is tried once more with a fresh application; a file that stops that one too is
// unreadable (the skip question, with the cause), and the next file gets a fresh application.
struct StopCase {
    const char* what;
    // A multiset, because one entry is used up by one stop: "Open b.XLS" twice stops the retry as
    // well.
    std::multiset<std::string> stopping;  // relative to the source folder: "Open b.XLS"
    bool skip;                            // the answer to the skip question
    bool complete;
    long long converted;
};

class XlsToXlsxStopTest : public XlsToXlsxRunTest,
                          public ::testing::WithParamInterface<StopCase> {};

TEST_P(XlsToXlsxStopTest, RetriesOnceWithAFreshApplicationThenAsksToSkip) {
    for (const std::string& call : GetParam().stopping) {
        std::string verb = call.substr(0, call.find(' '));
        std::string file = call.substr(call.find(' ') + 1);
        // The path built for SaveAs fits b.XLS, which keeps its name in the save folder; for a.xls
        // it would not match, since that is saved as a.xlsx.
        backend.stopping.insert(verb == "Open" ? "Open " + src(file)
                                               : "SaveAs " + save(file) + " 51");
    }
    host.answers = {GetParam().skip};
    RunOutcome result = run();
    EXPECT_EQ(result.complete, GetParam().complete);
    EXPECT_EQ(result.converted, GetParam().converted);
    EXPECT_TRUE(host.messages.empty());
    // Every application created is quit once: the stopped one before its successor starts.
    EXPECT_EQ(backend.count("create Excel.Application"), backend.count("Quit"));
    EXPECT_EQ(backend.log.back(), "CoUninitialize");
    if (GetParam().stopping.size() == 1) {
        EXPECT_TRUE(host.questions.empty());
        EXPECT_EQ(backend.count("create Excel.Application"), 2);
        // A stop in SaveAs means the save is called in both attempts, so 2; after a stop in Open
        // the first attempt never got that far, so 1.
        EXPECT_EQ(backend.count("SaveAs " + save("b.XLS") + " 51"),
                  GetParam().stopping.begin()->rfind("SaveAs", 0) == 0 ? 2 : 1);
        return;
    }
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_THAT(host.questions[0], StartsWith(kErr + kSkipUnreadable + "\n"));
    EXPECT_THAT(host.questions[0], ::testing::HasSubstr("the application stopped"));
    EXPECT_EQ(backend.count("Open " + src("sub/c.xlsx")), GetParam().skip ? 1 : 0);
    // The first application, the one for the retry and a third to follow it. The third is created
    // even when the user says no and sub/c.xlsx is not opened.
    EXPECT_EQ(backend.count("create Excel.Application"), 3);
    if (!GetParam().skip) {
        EXPECT_EQ(host.statuses.back(), src("b.XLS"));
    }
}

// Stops are counted per file and not per call: in the fourth row the first attempt stops in Open
// and the retry in SaveAs, which together make b.XLS unreadable. A retry that succeeds gives 3
// files, a skip 2, and a refusal 1, which is a.xls.
INSTANTIATE_TEST_SUITE_P(
    Stops, XlsToXlsxStopTest,
    ::testing::Values(
        StopCase{"stops once in Open", {"Open b.XLS"}, true, true, 3},
        StopCase{"stops once in SaveAs", {"SaveAs b.XLS"}, true, true, 3},
        StopCase{"stops twice in Open and is skipped", {"Open b.XLS", "Open b.XLS"}, true, true, 2},
        StopCase{"stops in Open then in SaveAs and is skipped",
                 {"Open b.XLS", "SaveAs b.XLS"},
                 true,
                 true,
                 2},
        StopCase{"stops twice and the user stops", {"Open b.XLS", "Open b.XLS"}, false, false, 1}),
    NamedByWhat());

TEST_F(XlsToXlsxRunTest, TheRunEndsAtTheFileInWorkWhenItEndsEarly) {
    backend.failing = {"SaveAs " + save("b.XLS") + " 51"};
    run();
    EXPECT_EQ(host.statuses.back(), src("b.XLS"));
    EXPECT_THAT(backend.logByOutputs(),
                ::testing::Not(::testing::Contains("Open " + src("sub/c.xlsx"))));
}

// A host failure (the window gone, say) is an unforeseen error: the box names the file and the
// cause, and the application and the apartment are still cleaned up.
TEST_F(XlsToXlsxRunTest, AnUnforeseenErrorNamesTheFileAndStillCleansUp) {
    class FailingStatusHost : public RecordingHost {
      public:
        void setStatus(const std::string& text) override {
            // Thrown before the base class records the text, and after a.xls is done, so the
            // failure falls on the second file.
            if (text.find("b.XLS") != std::string::npos) throw std::runtime_error("status gone");
            RecordingHost::setStatus(text);
        }
    } failingHost;
    RunOutcome result = runXlsToXlsx(options, failingHost, backend);
    EXPECT_FALSE(result.complete);
    EXPECT_THAT(failingHost.messages,
                ElementsAre(kErr + "转换失败: " + src("b.XLS") + ": status gone"));
    EXPECT_EQ(backend.count("Quit"), 1);
    EXPECT_EQ(backend.log.back(), "CoUninitialize");
}

// The result is the files divided by four, rounded up, then held to the jobs and to the backend's
// most, and at least 1: 5 files give 2, 20 give 5, and 200 would give 50 but stop at 8 jobs. No
// files still give 1, as an empty run starts an application too.
TEST(ApplicationsFor, OnePerFourFilesAtMostTheJobsAndWhatTheBackendServes) {
    struct Case {
        std::size_t files, jobs, backendMost, applications;
    } cases[] = {
        {0, 8, 16, 1},   {1, 8, 16, 1},   {4, 8, 16, 1},     {5, 8, 16, 2},  {20, 8, 16, 5},
        {200, 8, 16, 8}, {200, 1, 16, 1}, {200, 64, 16, 16}, {200, 8, 1, 1},
    };
    // The last case is COM's: one instance whatever the jobs.
    for (const Case& c : cases)
        EXPECT_EQ(applicationsFor(c.files, c.jobs, c.backendMost), c.applications)
            << c.files << " files, " << c.jobs << " jobs, backend " << c.backendMost;
}

// An .xls ending gets one x, which already makes another name beside the input. Other names are
// kept, unless that would write an .XLS or .Xls onto its own input; then a whole .xlsx is added,
// and /s/BOOK.XLS becomes /s/BOOK.XLS.xlsx.
TEST(XlsxSavePath, AppendsXOnlyToALowerCaseXlsEnding) {
    struct Case {
        const char *input, *mirrored, *saved;
    } cases[] = {
        {"/s/a.xls", "/o/a.xls", "/o/a.xlsx"},
        {"/s/BOOK.XLS", "/o/BOOK.XLS", "/o/BOOK.XLS"},
        {"/s/m.Xls", "/o/m.Xls", "/o/m.Xls"},
        {"/s/c.xlsx", "/o/c.xlsx", "/o/c.xlsx"},
        {"/s/d.XLSX", "/o/d.XLSX", "/o/d.XLSX"},
        // Saving into the source folder: an .xlsx is saved over itself, any other workbook
        // keeps its input and is saved beside it.
        {"/s/c.xlsx", "/s/c.xlsx", "/s/c.xlsx"},
        {"/s/a.xls", "/s/a.xls", "/s/a.xlsx"},
        {"/s/BOOK.XLS", "/s/BOOK.XLS", "/s/BOOK.XLS.xlsx"},
        {"/s/m.Xls", "/s/m.Xls", "/s/m.Xls.xlsx"},
        // Names beyond ASCII, which every system's path holds exactly.
        {"/s/报表.xls", "/o/报表.xls", "/o/报表.xlsx"},
        {"/s/二月 \xF0\x9F\x93\x8A.xls", "/s/二月 \xF0\x9F\x93\x8A.xls",
         "/s/二月 \xF0\x9F\x93\x8A.xlsx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(files::utf8FromPath(
                      xlsxSavePath(files::pathFromUtf8(c.input), files::pathFromUtf8(c.mirrored))),
                  c.saved)
            << c.input;
}

TEST_F(XlsToXlsxRunTest, AnUpperCaseXlsSavedIntoItsOwnFolderKeepsItsInput) {
    options.saveFolder = options.sourceFolder;
    options.saveFolder += "/.";  // another spelling of the same folder
    run();
    // The two folders are spelled differently but are the same place, so the run must still notice
    // that b.XLS would be saved over itself; the input's single byte shows that it was not.
    EXPECT_EQ(backend.count("SaveAs " + src("b.XLS.xlsx") + " 51"), 1);
    EXPECT_EQ(testdoubles::contents(root / "src" / "b.XLS"), "x");
}

// Files of the source folder, by name, with their bytes.
std::map<std::string, std::string> sourceFiles(const fs::path& folder) {
    // Sorted by name, so the order in which the folder is walked has no effect; generic_string
    // gives sub/c.xlsx with a forward slash on every platform. Comparing the whole map also shows
    // a leftover temporary.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).generic_string()] =
                testdoubles::contents(entry.path());
    return files;
}

TEST_F(XlsToXlsxRunTest, AnXlsxSavedIntoItsOwnFolderReplacesItselfThroughAnotherName) {
    options.saveFolder = options.sourceFolder;
    RunOutcome result = run();
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 3);
    // The application never writes onto the workbook it has open: it saves into a temporary,
    // which takes the workbook's name once whole.
    EXPECT_EQ(
        std::count(backend.log.begin(), backend.log.end(), "SaveAs " + src("sub/c.xlsx") + " 51"),
        0);
    // count() reports a save under the output it ends as, while the raw log above holds the name
    // that was passed to SaveAs.
    EXPECT_EQ(backend.count("SaveAs " + src("sub/c.xlsx") + " 51"), 1);
    EXPECT_EQ(sourceFiles(root / "src"), (std::map<std::string, std::string>{
                                             {"a.xls", "x"},
                                             {"a.xlsx", "saved from " + src("a.xls")},
                                             {"b.XLS", "x"},
                                             {"b.XLS.xlsx", "saved from " + src("b.XLS")},
                                             {"sub/c.xlsx", "saved from " + src("sub/c.xlsx")}}));
}

TEST_F(XlsToXlsxRunTest, AFailedSaveInPlaceLeavesTheInputAsItWas) {
    options.saveFolder = options.sourceFolder;
    // Close comes after SaveAs, so the new workbook is already written when this fails; the input
    // may be replaced only once Close has succeeded.
    backend.failing = {"Close " + src("sub/c.xlsx")};
    RunOutcome result = run();
    EXPECT_FALSE(result.complete);
    EXPECT_THAT(host.messages, ElementsAre(StartsWith(kErr + kXlsToXlsxSaveFailed + "\n")));
    EXPECT_EQ(testdoubles::contents(root / "src" / "sub" / "c.xlsx"), "x");
    // Nothing but the input remains in the folder, so no temporary is left beside it.
    EXPECT_EQ(sourceFiles(root / "src" / "sub"),
              (std::map<std::string, std::string>{{"c.xlsx", "x"}}));
}

// Saving into the source folder, a.xls replaces the a.xlsx beside it (an earlier run's output
// or not), which is then not converted again; reruns write the same files.
TEST_F(XlsToXlsxRunTest, AnXlsBesideItsXlsxInTheSourceFolderReplacesItOnEveryRun) {
    fs::remove_all(root / "src");
    fs::create_directories(root / "src");
    std::ofstream(root / "src" / "a.xls") << "old";
    std::ofstream(root / "src" / "a.xlsx") << "new";
    std::ofstream(root / "src" / "b.xls") << "b";
    options.saveFolder = options.sourceFolder;
    // The source folder is not reset between the passes. From the second one on b.xlsx lies there
    // too, and it must be passed over like a.xlsx: the count stays at 2 each time.
    for (int rerun = 0; rerun < 3; ++rerun) {
        ScriptedBackend scripted;
        RecordingHost quiet;
        RunOutcome result = runXlsToXlsx(options, quiet, scripted);
        EXPECT_TRUE(result.complete);
        EXPECT_EQ(result.converted, 2);
        EXPECT_EQ(scripted.count("Open " + src("a.xlsx")), 0) << "run " << rerun;
        EXPECT_EQ(sourceFiles(root / "src"),
                  (std::map<std::string, std::string>{{"a.xls", "old"},
                                                      {"a.xlsx", "saved from " + src("a.xls")},
                                                      {"b.xls", "b"},
                                                      {"b.xlsx", "saved from " + src("b.xls")}}))
            << "run " << rerun;
    }
}

}  // namespace
}  // namespace tabulon
