// The XLS to XLSX conversion through the real COM backend, against the test automation server
// (test_excel/): a separate process that COM starts from its registration, answering the Excel
// object model's members and refusing the calls each test names. Windows only.
// Under Wine the prefix's services must be running before the first activation, as the Windows
// test script has them: in a prefix whose very first program was a COM client, the activation
// did not complete within a minute.
#ifdef _WIN32

#include <objbase.h>
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "com_backend.h"
#include "com_dispatch.h"
#include "com_process.h"
#include "output_file.h"
#include "path_text.h"
#include "recording_host.h"
#include "run_common.h"
#include "temporary_writers.h"
#include "tiny_workbook.h"
#include "xls_to_xlsx.h"
#include "xlsx_cells.h"
#include "xlsx_fixture.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using automation::AutomationError;
using automation::Backend;
using testdoubles::Folders;
using testdoubles::RecordingHost;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using testing::StartsWith;

const std::string kErr = std::string(kErrTitle) + "|";

// The server's executable, built beside this test.
fs::path serverExecutable() {
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
    return fs::path(self).parent_path() / L"tabulon_test_excel_server.exe";
}

void setRegistryText(HKEY root, const std::wstring& key, const std::wstring& value,
                     const wchar_t* valueName = nullptr) {
    LSTATUS status = RegSetKeyValueW(root, key.c_str(), valueName, REG_SZ, value.c_str(),
                                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ASSERT_EQ(status, ERROR_SUCCESS) << "cannot write the registry key " << fs::path(key);
}

bool classesRootHas(const std::wstring& key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

// One test's server: a ProgID and a CLSID of its own (tests run side by side), registered for
// the current user, and a session folder with the server's script and log. Wine's classes root
// does not show the per-user classes, so there the same keys go under the machine's classes
// too. Both are removed at the end.
class TestExcelServer {
  public:
    explicit TestExcelServer(const fs::path& session) : session_(session) {
        GUID guid;
        EXPECT_EQ(CoCreateGuid(&guid), S_OK);
        wchar_t text[40];
        StringFromGUID2(guid, text, 40);
        clsid_ = text;
        progId_ = L"Tabulon.TestExcel." + clsid_.substr(1, 8);
        fs::create_directories(session_);
        registerIn(HKEY_CURRENT_USER);
        if (!classesRootHas(progId_ + L"\\CLSID")) {
            registerIn(HKEY_LOCAL_MACHINE);
            machineWide_ = true;
        }
    }
    ~TestExcelServer() {
        unregisterIn(HKEY_CURRENT_USER);
        if (machineWide_) unregisterIn(HKEY_LOCAL_MACHINE);
    }
    TestExcelServer(const TestExcelServer&) = delete;
    TestExcelServer& operator=(const TestExcelServer&) = delete;

    std::string progId() const { return files::utf8FromWide(progId_); }

    // The calls the server refuses (see server_script.h).
    void refuse(const std::vector<std::string>& calls) const {
        std::ofstream control(session_ / "fail.txt", std::ios::binary);
        for (const std::string& call : calls) control << call << "\n";
    }

    // The server's log, once every server process it names has ended (each logs "pid N" when
    // it starts; one that was killed logs no "exit").
    std::vector<std::string> calls() const {
        std::vector<std::string> lines;
        for (int waited = 0; waited < 600; ++waited) {
            lines = readLog();
            if (!anyRunning(lines)) break;
            Sleep(50);
        }
        return lines;
    }

    // The server's process started before the test's run asks for an instance, as one the user
    // already had open; it serves the next instance asked for. Ended by the caller's handle.
    HANDLE startBeforehand() const {
        std::wstring command =
            L"\"" + serverExecutable().wstring() + L"\" " + clsid_ + L" -Embedding";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        EXPECT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &process));
        CloseHandle(process.hThread);
        for (int waited = 0; waited < 400 && count(readLog(), "registered") == 0; ++waited)
            Sleep(50);
        return process.hProcess;
    }

    static int count(const std::vector<std::string>& lines, const std::string& entry) {
        return static_cast<int>(std::count(lines.begin(), lines.end(), entry));
    }

    // Whether a server process that the log names is still running.
    static bool anyRunning(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            if (line.rfind("pid ", 0) != 0) continue;
            HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, std::stoul(line.substr(4)));
            if (!process) continue;
            const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
            CloseHandle(process);
            if (running) return true;
        }
        return false;
    }

    // The log as it is now.
    std::vector<std::string> readLog() const {
        std::ifstream log(session_ / "calls.log", std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);) lines.push_back(line);
        return lines;
    }

  private:
    // Wine reads at most MAX_PATH characters of LocalServer32, so the session folder, whose
    // path may be long, is a value of its own beside it.
    void registerIn(HKEY root) const {
        std::wstring classKey = L"Software\\Classes\\CLSID\\" + clsid_;
        setRegistryText(root, L"Software\\Classes\\" + progId_ + L"\\CLSID", clsid_);
        setRegistryText(root, classKey + L"\\ProgID", progId_);
        setRegistryText(root, classKey + L"\\LocalServer32",
                        L"\"" + serverExecutable().wstring() + L"\" " + clsid_);
        setRegistryText(root, classKey, session_.wstring(), L"TabulonTestSession");
    }
    void unregisterIn(HKEY root) const {
        RegDeleteTreeW(root, (L"Software\\Classes\\" + progId_).c_str());
        RegDeleteTreeW(root, (L"Software\\Classes\\CLSID\\" + clsid_).c_str());
    }

    fs::path session_;
    std::wstring clsid_, progId_;
    bool machineWide_ = false;
};

// The ProgID table's seam: the system's COM backend, with the table's ProgIDs that the test
// names sent to the test server and every other one to a ProgID that nothing registers, so
// that no installed Excel or WPS is ever started by a test. Records the ProgIDs tried.
class TestProgIdBackend : public Backend {
  public:
    TestProgIdBackend(std::set<std::string> served, std::string serverProgId,
                      std::chrono::milliseconds callTimeout)
        : system_(automation::makeComBackend(callTimeout)),
          served_(std::move(served)),
          serverProgId_(std::move(serverProgId)) {}

    std::vector<std::string> tried;

    void initializeThread() override { system_->initializeThread(); }
    void uninitializeThread() override { system_->uninitializeThread(); }
    std::unique_ptr<automation::Application> createApplication(const std::string& progId) override {
        tried.push_back(progId);
        return system_->createApplication(served_.count(progId) ? serverProgId_
                                                                : "Tabulon.NotRegistered");
    }
    std::string missingApplicationNote(const AutomationError& lastFailure) const override {
        return system_->missingApplicationNote(lastFailure);
    }

  private:
    std::unique_ptr<Backend> system_;
    std::set<std::string> served_;
    std::string serverProgId_;
};

// The log lines that start with `prefix` ("SaveAs FileFormat=51 ").
int countStartingWith(const std::vector<std::string>& log, const std::string& prefix) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
        return line.rfind(prefix, 0) == 0;
    }));
}

// The temporaries the application saved into that are still in `folder` or below it; each
// takes its output's name once the workbook is closed, or is removed.
std::vector<std::string> temporariesUnder(const fs::path& folder) {
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (output::isTemporaryName(files::utf8FromPath(entry.path().filename())))
            left.push_back(files::utf8FromPath(entry.path()));
    return left;
}

void writeSingleCellWorkbook(const fs::path& path, const std::string& text) {
    testdoubles::FixtureSheet sheet;
    sheet.title = "Sheet1";
    sheet.sheetData = testdoubles::row(1, testdoubles::inlineText("A1", text));
    testdoubles::FixtureWorkbook book;
    book.sheets.push_back(sheet);
    testdoubles::writeWorkbook(path, book);
}

std::string firstCell(const fs::path& workbook) {
    testdoubles::Rows rows = testdoubles::readWorkbook(workbook).rows;
    return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

// Beside the fixture's "src" and "save": a source folder "源" with a.xls and b.XLS (binary
// workbooks) and 子/c.xlsx (an Open XML workbook), an empty save folder "保存", and a server that
// saves binary inputs as its prepared workbook and Open XML inputs as themselves.
class ComConversionTest : public ::testing::Test {
  public:
    void SetUp() override {
        fs::create_directories(source / files::pathFromUtf8("子"));
        fs::create_directories(save);
        for (const char* name : {"a.xls", "b.XLS"})
            std::ofstream(source / name, std::ios::binary)
                << testdoubles::excel21Worksheet(name, 1);
        writeSingleCellWorkbook(source / files::pathFromUtf8("子") / "c.xlsx", "c 的单元格");
        writeSingleCellWorkbook(folders.root / "session" / "prepared.xlsx", "prepared");
        options = {source, save};
    }

    RunOutcome run(std::set<std::string> served = {"Excel.Application"}) {
        backend =
            std::make_unique<TestProgIdBackend>(std::move(served), server.progId(), callTimeout);
        return runXlsToXlsx(options, host, *backend);
    }

    // The names in the save folder and below it.
    std::set<std::string> savedNames() const {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(save))
            if (!entry.is_directory())
                names.insert(files::utf8FromPath(entry.path().lexically_relative(save)));
        return names;
    }

    // a.xls and b.XLS saved as the prepared workbook, c.xlsx as itself.
    void expectEveryWorkbookSaved() const {
        EXPECT_EQ(firstCell(save / "a.xlsx"), "prepared");
        EXPECT_EQ(firstCell(save / "b.XLS"), "prepared");
        EXPECT_EQ(firstCell(save / files::pathFromUtf8("子") / "c.xlsx"), "c 的单元格");
    }

    std::chrono::milliseconds callTimeout = automation::kDefaultOfficeTimeout;

    Folders folders;
    fs::path source = folders.root / files::pathFromUtf8("源");
    fs::path save = folders.root / files::pathFromUtf8("保存");
    TestExcelServer server{folders.root / "session"};
    XlsToXlsxOptions options;
    RecordingHost host;
    std::unique_ptr<TestProgIdBackend> backend;
};

TEST_F(ComConversionTest, SavesEveryWorkbookAsXlsxThroughOneHiddenSilentInstance) {
    RunOutcome result = run();
    ASSERT_TRUE(result.complete) << ::testing::PrintToString(host.messages);
    EXPECT_EQ(result.converted, 3);
    expectEveryWorkbookSaved();
    EXPECT_THAT(host.statuses.back(), AllOf(StartsWith("成功转换3个文件，耗时"), EndsWith("秒!")));

    std::vector<std::string> log = server.calls();
    EXPECT_EQ(TestExcelServer::count(log, "start"), 1) << "one instance for the whole run";
    auto firstOpen = std::find_if(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("Open ", 0) == 0;
    });
    std::vector<std::string> setUp(log.begin(), firstOpen);
    EXPECT_THAT(
        setUp, ElementsAre("start", StartsWith("pid "), "registered", "create", "Hwnd", "Visible=0",
                           "DisplayAlerts=0", "AutomationSecurity=3", "Workbooks"));
    // Opened read-only, links not updated, a dummy password, no prompt and no recent-files
    // entry (the values as the server reads them: -1 for true).
    EXPECT_EQ(
        TestExcelServer::count(log, "Arguments UpdateLinks=0 ReadOnly=-1 Password=" +
                                        std::string(automation::kDummyOpenPassword) +
                                        " WriteResPassword=" + automation::kDummyOpenPassword +
                                        " IgnoreReadOnlyRecommended=-1 Notify=0 AddToMru=0"),
        3);
    // The application saves into one temporary beside the output, named once: ".~", the
    // output's name, "." and 8 hexadecimal digits, ".xlsx".
    std::vector<std::string> savedInto;
    for (const std::string& line : log)
        if (line.rfind("SaveAs FileFormat=51 ", 0) == 0)
            savedInto.push_back(
                files::utf8FromPath(files::pathFromUtf8(line.substr(21)).filename()));
    ASSERT_EQ(savedInto.size(), 3u);
    const char* outputs[] = {"a.xlsx", "b.XLS", "c.xlsx"};
    for (size_t i = 0; i < savedInto.size(); ++i) {
        EXPECT_TRUE(output::isTemporaryName(savedInto[i])) << savedInto[i];
        EXPECT_THAT(savedInto[i],
                    AllOf(StartsWith(std::string(".~") + outputs[i] + "."), EndsWith(".xlsx")));
        EXPECT_EQ(savedInto[i].size(), std::string(outputs[i]).size() + 16) << savedInto[i];
    }
    EXPECT_THAT(temporariesUnder(save), IsEmpty());
    EXPECT_EQ(TestExcelServer::count(log, "Close"), 3);
    // Quit only once the instance holds no workbook and no user has taken it over.
    ASSERT_GE(log.size(), 6u);
    EXPECT_THAT(std::vector<std::string>(log.end() - 6, log.end()),
                ElementsAre("Workbooks", "Count", "UserControl", "Application", "Quit", "exit"));
}

TEST_F(ComConversionTest, TriesTheProgIdTableInOrderUntilOneIsRegistered) {
    RunOutcome result = run({"et.Application"});
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 3);
    EXPECT_THAT(backend->tried,
                ElementsAre("Excel.Application", "EXCEL.Application", "et.Application"));
    EXPECT_EQ(TestExcelServer::count(server.calls(), "start"), 1);
}

TEST_F(ComConversionTest, NoRegisteredApplicationEndsTheRunBeforeAnyFile) {
    RunOutcome result = run({});
    EXPECT_FALSE(result.complete);
    EXPECT_THAT(host.messages, ElementsAre(kErr + kApplicationMissing));
    EXPECT_EQ(backend->tried.size(), kSpreadsheetProgIds.size());
    EXPECT_THAT(server.calls(), IsEmpty());
    EXPECT_FALSE(fs::exists(save / files::pathFromUtf8("子")));
}

TEST_F(ComConversionTest, AFolderCheckEndsTheRunWithoutStartingTheApplication) {
    struct Case {
        XlsToXlsxOptions options;
        std::string message;
    } cases[] = {
        {{source / "missing", save}, kErr + kSourceFolderMissing},
        {{".", save}, kErr + kSourceFolderMissing},
        {{source, save / "missing"}, kErr + kSaveFolderMissing},
    };
    for (const Case& c : cases) {
        options = c.options;
        host = RecordingHost();
        EXPECT_FALSE(run().complete);
        EXPECT_THAT(host.messages, ElementsAre(c.message)) << c.options.sourceFolder;
        EXPECT_THAT(backend->tried, IsEmpty());
    }
    EXPECT_THAT(server.calls(), IsEmpty());
}

// A failure outside the application's calls ends the run with its cause; the application is
// still asked to quit.
TEST_F(ComConversionTest, AnOutputFolderThatCannotBeMadeStillQuitsTheApplication) {
    std::ofstream(save / files::pathFromUtf8("子")) << "a file where the folder goes";
    RunOutcome result = run();
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.converted, 2);
    EXPECT_THAT(host.messages, ElementsAre(StartsWith(kErr + "保存文件夹无法创建\n文件夹：")));
    std::vector<std::string> log = server.calls();
    EXPECT_EQ(TestExcelServer::count(log, "Quit"), 1);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "exit");
}

TEST_F(ComConversionTest, TextNamedXlsIsUnreadableAndClosedUnsaved) {
    std::ofstream(source / "d.xls", std::ios::binary) << "名称,数量\r\n甲,1\r\n";
    host.answers = {true};
    RunOutcome result = run();
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 3);
    EXPECT_THAT(host.questions,
                ElementsAre(AllOf(StartsWith(kErr + kSkipUnreadable + "\n"),
                                  EndsWith("d.xls: not an Excel workbook (file format 6)"))));
    EXPECT_FALSE(fs::exists(save / "d.xlsx"));
    std::vector<std::string> log = server.calls();
    EXPECT_THAT(log, Contains("Close SaveChanges=0"));
    EXPECT_EQ(countStartingWith(log, "SaveAs"), 3);
}

// One row per line of the failure table reached through the application, plus the refusals
// that the conversion tolerates.
struct Refusal {
    const char* name;
    std::vector<std::string> refused;  // fail.txt
    bool skip;                         // the answer to the skip question
    std::string message;               // the one box shown, up to its cause ("" for none)
    bool asked;                        // the skip question was shown
    bool complete;
    long long converted;
    int quits;  // Quit calls the server saw
};

void PrintTo(const Refusal& row, std::ostream* os) { *os << row.name; }

// The save-failure box: its text, then the cause line of the refused call as the server
// describes it (Excel's code for a failed call, 0x800A03EC).
std::string saveFailedBox(const std::string& refusedMember) {
    return kErr + kXlsToXlsxSaveFailed + "\n" + refusedMember + ": 测试服务器按脚本拒绝了 " +
           refusedMember + " (0x800A03EC)";
}

class ComRefusalTest : public ComConversionTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ComRefusalTest, EndsAsTheFailureTableSaysAndAlwaysQuits) {
    const Refusal& row = GetParam();
    server.refuse(row.refused);
    host.answers = {row.skip};
    RunOutcome result = run();
    EXPECT_EQ(result.complete, row.complete);
    EXPECT_EQ(result.converted, row.converted);
    if (row.message.empty()) {
        EXPECT_THAT(host.messages, IsEmpty());
    } else {
        EXPECT_THAT(host.messages, ElementsAre(StartsWith(row.message)));
    }
    EXPECT_EQ(host.questions.size(), row.asked ? 1u : 0u);
    if (!row.complete) {
        for (const std::string& status : host.statuses)
            EXPECT_EQ(status.find("成功转换"), std::string::npos) << status;
    }

    std::vector<std::string> log = server.calls();
    EXPECT_EQ(TestExcelServer::count(log, "start"), 1) << "one instance, also after a failure";
    EXPECT_EQ(TestExcelServer::count(log, "Quit"), row.quits);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "exit") << "the server process has ended";
    EXPECT_EQ(TestExcelServer::count(log, "timeout"), 0);
    EXPECT_THAT(temporariesUnder(save), IsEmpty()) << "a refused save leaves no temporary";
}

INSTANTIATE_TEST_SUITE_P(
    FailureTable, ComRefusalTest,
    ::testing::Values(
        Refusal{"ApplicationNotCreated",
                {"create"},
                false,
                kErr + kApplicationMissing,
                false,
                false,
                0,
                0},
        Refusal{
            "VisibleRefused", {"Visible"}, false, kErr + kApplicationMissing, false, false, 0, 1},
        Refusal{"DisplayAlertsRefused",
                {"DisplayAlerts"},
                false,
                kErr + kApplicationMissing,
                false,
                false,
                0,
                1},
        Refusal{"OpenRefusedAndTheUserSkips", {"Open b.XLS"}, true, "", true, true, 2, 1},
        Refusal{"OpenRefusedAndTheUserStops", {"Open b.XLS"}, false, "", true, false, 1, 1},
        Refusal{"SaveAsRefused", {"SaveAs"}, false, saveFailedBox("SaveAs"), false, false, 0, 1},
        // The workbook stays open: the instance holding it is not asked to quit (Quit would
        // discard what it holds); it ends with our process.
        Refusal{"CloseRefused", {"Close"}, false, saveFailedBox("Close"), false, false, 0, 0},
        Refusal{"QuitRefusedAtTheEnd", {"Quit"}, false, "", false, true, 3, 1},
        Refusal{"QuitRefusedAfterAFailedSave",
                {"SaveAs", "Quit"},
                false,
                saveFailedBox("SaveAs"),
                false,
                false,
                0,
                1},
        // Older WPS has no AutomationSecurity: the run goes on with the application's setting.
        Refusal{"AutomationSecurityRefused", {"AutomationSecurity"}, false, "", false, true, 3, 1}),
    [](const ::testing::TestParamInfo<Refusal>& param) { return param.param.name; });

TEST_F(ComConversionTest, SkippingLeavesTheUnreadableFileOutOfTheSaveFolder) {
    server.refuse({"Open b.XLS"});
    host.answers = {true};
    run();
    EXPECT_TRUE(fs::exists(save / "a.xlsx"));
    EXPECT_FALSE(fs::exists(save / "b.XLS"));
    EXPECT_TRUE(fs::exists(save / files::pathFromUtf8("子") / "c.xlsx"));
    EXPECT_THAT(host.statuses.back(), StartsWith("成功转换2个文件，耗时"));
}

// What a real Excel or WPS does beyond an ideal server (notes/excel-com.md), one behaviour of
// the test server each.

// Our reader finds the workbook encrypted: no application is shown it (Excel would show its
// password box, and the server blocks in Open as that box would).
TEST_F(ComConversionTest, AnEncryptedWorkbookIsRefusedBeforeTheApplicationSeesIt) {
    fs::copy_file(fs::path(TABULON_CORPUS_DIR) / "xlsx" / "exz_encryptAES.xlsx",
                  source / "enc.xlsx");
    fs::copy_file(fs::path(TABULON_CORPUS_DIR) / "xlsx" / "exz_encryptAES.xlsx",
                  source / "enc2.xls");
    server.refuse({"protected enc.xlsx", "protected enc2.xls"});
    host.answers = {true, true};
    RunOutcome result = run();
    EXPECT_TRUE(result.complete) << ::testing::PrintToString(host.messages);
    EXPECT_EQ(result.converted, 3);
    EXPECT_THAT(host.questions, ElementsAre(kErr + kSkipUnreadable + "\n" + kPasswordProtected,
                                            kErr + kSkipUnreadable + "\n" + kPasswordProtected));
    std::vector<std::string> log = server.calls();
    EXPECT_EQ(countStartingWith(log, "Open " + files::utf8FromPath(source / "enc")), 0);
    EXPECT_EQ(TestExcelServer::count(log, "start"), 1);
}

// A protected workbook our reader cannot tell (an old-format one) fails at once on the dummy
// password, with Excel's words under the question, instead of waiting for an answer.
TEST_F(ComConversionTest, AProtectedWorkbookFailsAtOnceOnTheDummyPassword) {
    server.refuse({"protected b.XLS"});
    host.answers = {true};
    RunOutcome result = run();
    EXPECT_TRUE(result.complete) << ::testing::PrintToString(host.messages);
    EXPECT_EQ(result.converted, 2);
    EXPECT_THAT(host.questions,
                ElementsAre(kErr + kSkipUnreadable + "\nOpen: 您提供的密码不正确。 (0x800A03EC)"));
    std::vector<std::string> log = server.calls();
    EXPECT_EQ(TestExcelServer::count(log, "stuck password box"), 0);
    EXPECT_EQ(TestExcelServer::count(log, "start"), 1);
}

// Busy answers are retried with a growing delay; the run goes on as if there were none.
TEST_F(ComConversionTest, BusyAnswersAreRetriedOnEveryCall) {
    server.refuse({"busy Visible 1", "busy Workbooks 2", "busy Open 3", "busy SaveAs 2",
                   "busy Close 1", "busy Quit 1"});
    RunOutcome result = run();
    EXPECT_TRUE(result.complete) << ::testing::PrintToString(host.messages);
    EXPECT_EQ(result.converted, 3);
    EXPECT_THAT(host.messages, IsEmpty());
    expectEveryWorkbookSaved();
    std::vector<std::string> log = server.calls();
    for (const char* member : {"Visible", "Open", "SaveAs", "Close", "Quit"})
        EXPECT_GE(TestExcelServer::count(log, std::string("busy ") + member), 1) << member;
    EXPECT_EQ(TestExcelServer::count(log, "Quit"), 1);
}

// The saved file is checked before it takes the output's name: an application that appends
// ".xlsx" to the name it is handed finds nothing to append to; one that reports success and
// writes nothing is a save failure with its cause, and leaves no file.
TEST_F(ComConversionTest, AnApplicationThatAppendsXlsxSavesWhereItIsAsked) {
    server.refuse({"appending SaveAs"});
    RunOutcome result = run();
    EXPECT_TRUE(result.complete) << ::testing::PrintToString(host.messages);
    EXPECT_EQ(result.converted, 3);
    expectEveryWorkbookSaved();
    EXPECT_EQ(savedNames(),
              (std::set<std::string>{"a.xlsx", "b.XLS",
                                     files::utf8FromPath(files::pathFromUtf8("子") / "c.xlsx")}));
}

TEST_F(ComConversionTest, ASaveThatWritesNothingIsASaveFailureThatLeavesNoFile) {
    server.refuse({"empty SaveAs"});
    RunOutcome result = run();
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.converted, 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_THAT(host.messages[0], StartsWith(kErr + kXlsToXlsxSaveFailed + "\n"));
    EXPECT_THAT(host.messages[0], ::testing::HasSubstr("wrote nothing"));
    EXPECT_THAT(savedNames(), IsEmpty());
    EXPECT_EQ(TestExcelServer::count(server.calls(), "Quit"), 1);
}

// A call that does not return within the time limit ends the instance's process; the file is
// tried once more with a fresh instance, and a file that stops that one too is unreadable.
TEST_F(ComConversionTest, AHungCallEndsTheInstanceAndTheFileIsSkippedAfterTwoStops) {
    callTimeout = std::chrono::seconds(3);
    server.refuse({"hang Open b.XLS"});
    host.answers = {true};
    const auto start = std::chrono::steady_clock::now();
    RunOutcome result = run();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(result.complete) << ::testing::PrintToString(host.messages);
    EXPECT_EQ(result.converted, 2);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_THAT(host.questions[0],
                StartsWith(kErr + kSkipUnreadable + "\nOpen: no answer within 3 s"));
    EXPECT_LT(took, std::chrono::seconds(25));
    std::vector<std::string> log = server.calls();
    EXPECT_EQ(TestExcelServer::count(log, "start"), 3) << "two stopped, one for the last file";
    EXPECT_EQ(TestExcelServer::count(log, "stuck Open"), 2);
    EXPECT_EQ(TestExcelServer::count(log, "Quit"), 1) << "only the last instance is quit";
    EXPECT_EQ(firstCell(save / files::pathFromUtf8("子") / "c.xlsx"), "c 的单元格");
}

// Excel's 218-character limit: the temporary the application saves into is 16 characters longer
// than the output, so an output of up to 202 characters saves; a longer one, and an input
// holding "[" or "]", is refused before the call with the path and the limit, where Excel would
// fail with a misleading message.
class ComPathLimitTest : public ComConversionTest {
  public:
    // A save folder in which the output of a.xls (a.xlsx) has a path of `length` characters.
    void saveDeepFor(std::size_t length) {
        const std::size_t base = save.wstring().size() + 1 + std::string("\\a.xlsx").size();
        ASSERT_LT(base, length);
        save /= std::string(length - base, 'd');
        fs::create_directories(save);
        options.saveFolder = save;
        options.inputs = {source / "a.xls"};
        ASSERT_EQ((save / "a.xlsx").wstring().size(), length);
    }
};

TEST_F(ComPathLimitTest, AnOutputOf202CharactersSavesWithinTheLimit) {
    saveDeepFor(202);
    RunOutcome result = run();
    EXPECT_TRUE(result.complete) << ::testing::PrintToString(host.messages);
    EXPECT_EQ(firstCell(save / "a.xlsx"), "prepared");
}

TEST_F(ComPathLimitTest, ALongerOutputIsRefusedBeforeTheCallWithThePathAndTheLimit) {
    saveDeepFor(203);
    RunOutcome result = run();
    EXPECT_FALSE(result.complete);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_THAT(host.messages[0], StartsWith(kErr + kXlsToXlsxSaveFailed + "\n"));
    EXPECT_THAT(host.messages[0], AllOf(::testing::HasSubstr("219"), ::testing::HasSubstr("218"),
                                        ::testing::HasSubstr(files::utf8FromPath(save))));
    std::vector<std::string> log = server.calls();
    EXPECT_EQ(countStartingWith(log, "SaveAs"), 0);
    EXPECT_THAT(savedNames(), IsEmpty());
}

TEST_F(ComPathLimitTest, AnInputWithSquareBracketsIsUnreadableWithTheCause) {
    std::ofstream(source / "[x].xls", std::ios::binary) << testdoubles::excel21Worksheet("x", 1);
    host.answers = {true};
    RunOutcome result = run();
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 3);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_THAT(host.questions[0],
                AllOf(StartsWith(kErr + kSkipUnreadable + "\n"), ::testing::HasSubstr("[ ]"),
                      EndsWith(files::utf8FromPath(source / "[x].xls"))));
    EXPECT_EQ(countStartingWith(server.calls(), "Open " + files::utf8FromPath(source / "[x].xls")),
              0);
}

// The application's words for why it could not be started come under the message: WPS
// installed beside Office often breaks Office's registration (0x800700C1). A ProgID that is not
// registered at all adds nothing.
TEST_F(ComConversionTest, TheLastCreationErrorIsShownUnderTheMissingApplicationMessage) {
    server.refuse({"creation-error 0x800700C1"});
    RunOutcome result = run({"Excel.Application"});
    EXPECT_FALSE(result.complete);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_THAT(host.messages[0],
                AllOf(StartsWith(kErr + kApplicationMissing + "\n" + server.progId() + ": "),
                      EndsWith("(0x800700C1)")));
    host = RecordingHost();
    EXPECT_FALSE(run({}).complete);
    EXPECT_THAT(host.messages, ElementsAre(kErr + kApplicationMissing));
}

// Ctrl-C or a closed console ends the instances we started before the temporaries are removed
// (the instances are among the temporary writers that the end of a cut-short run ends first): here
// during a call that hangs, long before the run's own time limit would end it.
TEST_F(ComConversionTest, AnInterruptionEndsTheInstanceAtOnceEvenInAHungCall) {
    callTimeout = std::chrono::seconds(20);
    server.refuse({"hang Open b.XLS"});
    options.inputs = {source / "b.XLS"};
    host.answers = {true};
    std::thread conversion([&] { run(); });
    for (int waited = 0; waited < 400 && countStartingWith(server.readLog(), "stuck") == 0;
         ++waited)
        Sleep(50);
    const auto start = std::chrono::steady_clock::now();
    output::endTemporaryWriters();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(TestExcelServer::anyRunning(server.readLog())) << "the instance has ended";
    EXPECT_LT(took, std::chrono::seconds(5));
    // The run goes on as after any stop: the file is tried with a fresh instance.
    server.refuse({});
    conversion.join();
    EXPECT_EQ(firstCell(save / "b.XLS"), "prepared");
}

// An instance that was running before the run asked for one (the user's own, or WPS's single
// process) is used but never hidden or quit.
TEST_F(ComConversionTest, AnInstanceThatWasAlreadyRunningIsNeitherHiddenNorQuit) {
    server.refuse({"running"});
    HANDLE running = server.startBeforehand();
    RunOutcome result = run();
    EXPECT_TRUE(result.complete) << ::testing::PrintToString(host.messages);
    EXPECT_EQ(result.converted, 3);
    std::vector<std::string> log = server.calls();
    EXPECT_EQ(TestExcelServer::count(log, "start"), 1) << "no instance of ours was started";
    EXPECT_EQ(TestExcelServer::count(log, "Visible=0"), 0);
    EXPECT_EQ(TestExcelServer::count(log, "Quit"), 0);
    EXPECT_EQ(TestExcelServer::count(log, "DisplayAlerts=-1"), 1) << "its alerts back at the end";
    TerminateProcess(running, 0);
    CloseHandle(running);
}

}  // namespace
}  // namespace tabulon

#endif  // _WIN32
