#include "xls_to_xlsx.h"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "../native_join.h"
#include "recording_host.h"
#include "run_common.h"
#include "scripted_automation.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using tabulon::testdoubles::RecordingHost;
using tabulon::testdoubles::ScriptedBackend;
using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::StartsWith;

const std::string kErr = std::string(kErrTitle) + "|";

// A source tree of three workbooks, a.xls, b.XLS and sub/c.xlsx, and an empty save folder.
class XlsToXlsxRunTest : public ::testing::Test {
  public:
    void SetUp() override {
        // One folder per process and test: ctest runs the tests side by side.
        std::string testName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(testName.begin(), testName.end(), '/', '-');
        root =
            fs::temp_directory_path() / ("xls2xlsx-" + std::to_string(getpid()) + "-" + testName);
        fs::remove_all(root);
        fs::create_directories(root / "src" / "sub");
        fs::create_directories(root / "save");
        for (const char* name : {"a.xls", "b.XLS", "sub/c.xlsx"})
            std::ofstream(root / "src" / name) << "x";
        options = {utf8Text(root / "src"), utf8Text(root / "save")};
    }
    void TearDown() override { fs::remove_all(root); }

    std::string src(const std::string& rel) const { return nativeJoin(options.sourceFolder, rel); }
    std::string save(const std::string& rel) const { return nativeJoin(options.saveFolder, rel); }
    XlsToXlsxResult run() { return runXlsToXlsx(options, host, backend); }

    fs::path root;
    XlsToXlsxOptions options;
    RecordingHost host;
    ScriptedBackend backend;
};

TEST_F(XlsToXlsxRunTest, ConvertsEveryWorkbookWithOneHiddenSilentInstance) {
    XlsToXlsxResult result = run();
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 3);
    EXPECT_THAT(
        backend.log,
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
}

TEST_F(XlsToXlsxRunTest, AnEmptySourceFolderStillStartsAndQuitsTheApplication) {
    fs::remove_all(root / "src");
    fs::create_directories(root / "src");
    XlsToXlsxResult result = run();
    EXPECT_TRUE(result.complete);
    EXPECT_THAT(backend.log, ElementsAre("CoInitialize", "create Excel.Application", "Visible=0",
                                         "DisplayAlerts=0", "Quit", "CoUninitialize"));
    EXPECT_THAT(host.statuses,
                ElementsAre(AllOf(StartsWith("成功转换0个文件，耗时"), EndsWith("秒!"))));
}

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
        for (const std::string& entry : scripted.log)
            if (entry.rfind("create ", 0) == 0) tried.push_back(entry.substr(7));
        EXPECT_EQ(tried, c.tried);
    }
}

TEST_F(XlsToXlsxRunTest, YesToTheSkipQuestionLeavesTheFileOutAndGoesOn) {
    backend.failing = {"Open " + src("b.XLS")};
    host.answers = {true};
    XlsToXlsxResult result = run();
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 2);
    EXPECT_THAT(host.questions, ElementsAre(kErr + kSkipUnreadable));
    EXPECT_EQ(backend.count("SaveAs " + save("sub/c.xlsx") + " 51"), 1);
    EXPECT_THAT(host.statuses.back(), StartsWith("成功转换2个文件，耗时"));
}

TEST_F(XlsToXlsxRunTest, AnEmptyFileIsUnreadableWithoutBeingOpened) {
    std::ofstream(root / "src" / "a0.xls").flush();
    host.answers = {true};
    XlsToXlsxResult result = run();
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 3);
    EXPECT_THAT(host.questions, ElementsAre(kErr + kSkipUnreadable));
    EXPECT_EQ(backend.count("Open " + src("a0.xls")), 0);
    EXPECT_EQ(backend.count("Open " + src("b.XLS")), 1);
}

// One row per way a run can end early: what the user sees and what the application and the
// apartment are left with.
struct EarlyEnd {
    const char* name;
    std::function<void(XlsToXlsxRunTest&)> arrange;
    std::string message;  // the one box shown, up to any system text ("" for none)
    bool asked;           // the skip question was shown
    bool created;         // an application object was created (and must be quit)
    bool apartment;       // the apartment was set up (and must be torn down)
    long long converted;
};

void PrintTo(const EarlyEnd& row, std::ostream* os) { *os << row.name; }

class XlsToXlsxEarlyEndTest : public XlsToXlsxRunTest,
                              public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(XlsToXlsxEarlyEndTest, ShowsItsMessageQuitsAndTearsDownOnce) {
    const EarlyEnd& row = GetParam();
    row.arrange(*this);
    XlsToXlsxResult result = run();
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.converted, row.converted);
    if (row.message.empty()) {
        EXPECT_TRUE(host.messages.empty());
    } else {
        EXPECT_THAT(host.messages, ElementsAre(StartsWith(row.message)));
    }
    EXPECT_EQ(host.questions.size(), row.asked ? 1u : 0u);
    EXPECT_EQ(backend.count("Quit"), row.created ? 1 : 0);
    EXPECT_LE(backend.count("CoInitialize"), 1);
    EXPECT_EQ(backend.count("CoUninitialize"), row.apartment ? 1 : 0);
    if (row.apartment) {
        EXPECT_EQ(backend.log.back(), "CoUninitialize");
    }
    for (const std::string& status : host.statuses)
        EXPECT_EQ(status.find("成功转换"), std::string::npos) << status;
}

void failing(XlsToXlsxRunTest& fx, const std::string& call) { fx.backend.failing = {call}; }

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
                 kErr + kXlsxSaveFailed, false, true, true, 1},
        EarlyEnd{"CloseFails", [](XlsToXlsxRunTest& fx) { failing(fx, "Close"); },
                 kErr + kXlsxSaveFailed, false, true, true, 0},
        EarlyEnd{"ThreadSetupFails", [](XlsToXlsxRunTest& fx) { failing(fx, "CoInitialize"); },
                 kErr + "无法初始化自动化组件: CoInitialize failed: scripted failure", false, false,
                 false, 0},
        EarlyEnd{"OutputFolderCannotBeCreated",
                 [](XlsToXlsxRunTest& fx) { std::ofstream(fx.root / "save" / "sub") << "file"; },
                 kErr + "无法创建输出文件夹 ", false, true, true, 2},
        EarlyEnd{"QuitFailsAfterAFailedSave",
                 [](XlsToXlsxRunTest& fx) {
                     fx.backend.failing = {"SaveAs", "Quit"};
                 },
                 kErr + kXlsxSaveFailed, false, true, true, 0}),
    [](const ::testing::TestParamInfo<EarlyEnd>& param) { return param.param.name; });

TEST_F(XlsToXlsxRunTest, TheRunEndsAtTheFileInWorkWhenItEndsEarly) {
    backend.failing = {"SaveAs " + save("b.XLS") + " 51"};
    run();
    EXPECT_EQ(host.statuses.back(), src("b.XLS"));
    EXPECT_THAT(backend.log, ::testing::Not(::testing::Contains("Open " + src("sub/c.xlsx"))));
}

// A host failure (the window gone, say) is an unforeseen error: the box names the file and the
// cause, and the application and the apartment are still cleaned up.
TEST_F(XlsToXlsxRunTest, AnUnforeseenErrorNamesTheFileAndStillCleansUp) {
    class FailingStatusHost : public RecordingHost {
      public:
        void setStatus(const std::string& text) override {
            if (text.find("b.XLS") != std::string::npos) throw std::runtime_error("status gone");
            RecordingHost::setStatus(text);
        }
    } failingHost;
    XlsToXlsxResult result = runXlsToXlsx(options, failingHost, backend);
    EXPECT_FALSE(result.complete);
    EXPECT_THAT(failingHost.messages,
                ElementsAre(kErr + "转换失败: " + src("b.XLS") + ": status gone"));
    EXPECT_EQ(backend.count("Quit"), 1);
    EXPECT_EQ(backend.log.back(), "CoUninitialize");
}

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
    };
    for (const Case& c : cases) EXPECT_EQ(xlsxSavePath(c.input, c.mirrored), c.saved) << c.input;
}

TEST_F(XlsToXlsxRunTest, AnUpperCaseXlsSavedIntoItsOwnFolderKeepsItsInput) {
    options.saveFolder = options.sourceFolder + "/.";  // another text for the same folder
    run();
    EXPECT_EQ(backend.count("SaveAs " + save("b.XLS.xlsx") + " 51"), 1);
    EXPECT_EQ(backend.count("SaveAs " + save("sub/c.xlsx") + " 51"), 1);
}

}  // namespace
}  // namespace tabulon
