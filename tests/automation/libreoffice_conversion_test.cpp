// The XLS to XLSX conversion with the real LibreOffice Calc: corpus workbooks converted and read
// back from the saved archives, damaged inputs refused, the office never left running.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "../test_names.h"
#include "damaged_xlsx.h"
#include "file_contents.h"
#include "installed_office.h"
#include "libreoffice_backend.h"
#include "path_text.h"
#include "recording_host.h"
#include "run_common.h"
#include "scratch_mount.h"
#include "tiny_workbook.h"
#include "xls_to_xlsx.h"
#include "zip_entry.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using automation::AutomationError;
using automation::Failure;
using testdoubles::contents;
using testdoubles::excel21Worksheet;
using testdoubles::readZipEntry;
using testdoubles::RecordingHost;
using ::testing::HasSubstr;
using ::testing::Not;

// Tests that copy from the corpus skip themselves when this directory is absent; the others
// generate their inputs.
const fs::path kCorpus = fs::path(TABULON_CORPUS_DIR) / "xls";

// Processes whose command line names an office pipe of this test process.
int officesOfThisProcess() {
    // The process id in the mark keeps offices of other test processes, running at the same time,
    // out of the count. A helper script counts as well, since it is given the pipe name as an
    // argument.
    std::string mark = "tabulon-office-" + std::to_string(getpid()) + "-";
    int found = 0;
    std::error_code ec;
    // With the error_code, a /proc that cannot be opened gives an empty loop and a count of 0
    // instead of an exception.
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::string cmdline = contents(entry.path() / "cmdline");
        if (cmdline.find(mark) != std::string::npos) ++found;
    }
    return found;
}

// The /proc folders of the offices (soffice.bin) of this test process.
std::vector<fs::path> officeProcesses() {
    std::string mark = "tabulon-office-" + std::to_string(getpid()) + "-";
    std::vector<fs::path> offices;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::string cmdline = contents(entry.path() / "cmdline");
        if (cmdline.find(mark) != std::string::npos &&
            cmdline.find("soffice.bin") != std::string::npos)
            offices.push_back(entry.path());
    }
    return offices;
}

// Sends `signal` to the offices of this test process; returns how many.
int signalOffices(int signal) {
    int sent = 0;
    for (const fs::path& office : officeProcesses())
        if (kill(std::stoi(office.filename().string()), signal) == 0) ++sent;
    return sent;
}

class LibreOfficeConversion : public ::testing::Test {
  public:
    void SetUp() override {
        if (!testdoubles::officeInstalled()) GTEST_SKIP() << "LibreOffice is not installed";
        root = testdoubles::freshTestFolder("lo-conversion");
        fs::create_directories(root / "src");
        fs::create_directories(root / "save");
        options = {root / "src", root / "save"};
    }
    void TearDown() override {
        EXPECT_EQ(officesOfThisProcess(), 0);
        if (!root.empty()) fs::remove_all(root);
    }

    void copyIn(const fs::path& corpusName, const fs::path& relative) {
        fs::create_directories((root / "src" / relative).parent_path());
        fs::copy_file(kCorpus / corpusName, root / "src" / relative);
    }
    void writeIn(const fs::path& relative, const std::string& bytes) {
        fs::create_directories((root / "src" / relative).parent_path());
        std::ofstream(root / "src" / relative, std::ios::binary) << bytes;
    }
    RunOutcome run() {
        auto backend = automation::makeLibreOfficeBackend({TABULON_OFFICE_HELPER});
        return runXlsToXlsx(options, host, *backend);
    }

    fs::path root;
    XlsToXlsxOptions options;
    RecordingHost host;
};

std::string workbookXml(const fs::path& xlsx) {
    return readZipEntry(files::utf8FromPath(xlsx), "xl/workbook.xml")
        .value_or("<not an xlsx archive>");
}

std::string sharedStrings(const fs::path& xlsx) {
    return readZipEntry(files::utf8FromPath(xlsx), "xl/sharedStrings.xml").value_or("<none>");
}

std::string sheetXml(const fs::path& xlsx) {
    return readZipEntry(files::utf8FromPath(xlsx), "xl/worksheets/sheet1.xml").value_or("<none>");
}

// Nothing is written for a refused file, and no lock or staging file is left anywhere.
void expectNoLeftovers(const fs::path& root) {
    // rfind with position 0 can match only at the very start: it gives 0 for a name such as
    // ".~lock.a.xls#" and npos for a name with ".~" further in.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        EXPECT_EQ(entry.path().filename().string().rfind(".~", 0), std::string::npos)
            << entry.path();
}

// Runs without the sample corpus: a generated Excel 2.1 worksheet beside inputs that LibreOffice
// would import as text without complaint unless the loaded document is checked.
TEST_F(LibreOfficeConversion, ConvertsAGeneratedWorkbookAndRefusesWhatIsNoWorkbook) {
    writeIn("年度/tiny.xls", excel21Worksheet("alpha", 42.5));
    std::string noise(4096, '\0');
    std::mt19937 random(7);
    for (char& c : noise) c = static_cast<char>(random());
    writeIn("bad/noise.xls", noise);
    writeIn("bad/text.xls", "name,amount\nalpha,1\nbeta,2\n");
    writeIn("bad/text.xlsx", "<html><body><table><tr><td>1</td></tr></table></body></html>");
    writeIn("bad/empty.xls", "");
    host.answers = {true, true, true, true};

    RunOutcome result = run();

    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 1);
    EXPECT_EQ(host.questions.size(), 4u);
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    fs::path saved = root / "save" / "年度" / "tiny.xlsx";
    EXPECT_THAT(sharedStrings(saved), HasSubstr(">alpha<"));
    EXPECT_THAT(sheetXml(saved), HasSubstr("<c r=\"B1\" s=\"0\" t=\"n\"><v>42.5</v></c>"));
    EXPECT_TRUE(fs::is_empty(root / "save" / "bad"));
    expectNoLeftovers(root);
}

// LibreOffice repairs these quietly and saves what it could read; our reader refuses them, so
// they get the skip question and nothing is saved for them.
TEST_F(LibreOfficeConversion, DamagedXlsxPackagesAreUnopenableAndNothingIsSavedForThem) {
    using testdoubles::XlsxDamage;
    testdoubles::writeDamagedWorkbook(root / "src" / "sound.xlsx", XlsxDamage::None);
    fs::create_directories(root / "src" / "bad");
    for (auto [name, damage] : {std::pair{"crc.xlsx", XlsxDamage::WrongCrc},
                                std::pair{"deflate.xlsx", XlsxDamage::CorruptDeflateStream},
                                std::pair{"cut.xlsx", XlsxDamage::CutOffXml}})
        testdoubles::writeDamagedWorkbook(root / "src" / "bad" / name, damage);
    host.answers = {true, true, true};

    RunOutcome result = run();

    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 1);
    EXPECT_EQ(host.questions.size(), 3u);
    EXPECT_THAT(sheetXml(root / "save" / "sound.xlsx"), HasSubstr("<c r=\"A2000\""));
    EXPECT_TRUE(fs::is_empty(root / "save" / "bad"));
    expectNoLeftovers(root);
}

TEST_F(LibreOfficeConversion, ConvertsCorpusWorkbooksAndRefusesDamagedOnes) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no sample corpus at " << kCorpus;
    copyIn("lxls_types.xls", "lxls_types.xls");
    copyIn("edr_as3xls_BIFF5.xls", "年度/biff5.xls");
    copyIn("lxls_utf8-sheet-names.xls", "sub/names.xls");
    const char* damaged[] = {"edr_Test_Issue_12556_corrupt.xls", "edr_TestFail_Binary.xls",
                             "cal_too_small.xls", "lxls_xls2csv_ole_ole2_fread_327.xls"};
    for (const char* name : damaged) copyIn(name, fs::path("bad") / name);
    host.answers.assign(std::size(damaged), true);

    RunOutcome result = run();

    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 3);
    EXPECT_EQ(host.questions.size(), std::size(damaged));
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    fs::path save = root / "save";
    EXPECT_THAT(workbookXml(save / "lxls_types.xlsx"),
                HasSubstr("<sheet name=\"guess_me\" sheetId=\"1\""));
    EXPECT_THAT(workbookXml(save / "lxls_types.xlsx"), HasSubstr("name=\"smorgasbord\""));
    EXPECT_THAT(sharedStrings(save / "lxls_types.xlsx"), HasSubstr(">string_in_row_3<"));
    EXPECT_THAT(sharedStrings(save / "年度" / "biff5.xlsx"), HasSubstr(">you doing<"));
    EXPECT_THAT(workbookXml(save / "sub" / "names.xlsx"), HasSubstr("<sheet name=\"µ\""));
    EXPECT_THAT(workbookXml(save / "sub" / "names.xlsx"), HasSubstr("<sheet name=\"∂\""));
    EXPECT_TRUE(fs::is_empty(save / "bad"));
    expectNoLeftovers(root);
}

// The offices run in the zh-CN locale: Excel's built-in short date of an .xls is saved as a
// Chinese date (2024-1-5), not with the en-US tag that shows it as 1/5/2024, and the built-in
// number format with parentheses for negatives as zh-CN Excel shows it (a minus sign).
TEST_F(LibreOfficeConversion, BuiltInFormatsAreSavedAsAChineseUserSeesThem) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no sample corpus at " << kCorpus;
    copyIn("lxls_types.xls", "types.xls");
    copyIn("edr_Test_git_issue_145.xls", "numbers.xls");
    ASSERT_TRUE(run().complete);
    const auto styles = [&](const char* name) {
        return readZipEntry(files::utf8FromPath(root / "save" / name), "xl/styles.xml")
            .value_or("<none>");
    };
    EXPECT_THAT(styles("types.xlsx"), HasSubstr("formatCode=\"[$-804]yyyy\\-m\\-d\""));
    EXPECT_THAT(styles("types.xlsx"), Not(HasSubstr("[$-409]m/d/yyyy")));
    EXPECT_THAT(styles("numbers.xlsx"), HasSubstr("formatCode=\"#,##0;[RED]\\-#,##0\""));
}

TEST_F(LibreOfficeConversion, AnUpperCaseXlsSavedIntoItsOwnFolderKeepsItsInput) {
    writeIn("BOOK.XLS", excel21Worksheet("kept", 1));
    std::string original = contents(root / "src" / "BOOK.XLS");
    options.saveFolder = options.sourceFolder;
    RunOutcome result = run();
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(contents(root / "src" / "BOOK.XLS"), original);
    EXPECT_THAT(sharedStrings(root / "src" / "BOOK.XLS.xlsx"), HasSubstr(">kept<"));
}

TEST_F(LibreOfficeConversion, AnXlsxSavedIntoItsOwnFolderIsReplacedWhole) {
    writeIn("made.xls", excel21Worksheet("in place", 7));
    ASSERT_TRUE(run().complete);
    fs::remove(root / "src" / "made.xls");
    fs::rename(root / "save" / "made.xlsx", root / "src" / "book.xlsx");
    options.saveFolder = options.sourceFolder;
    RunOutcome result = run();
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 1);
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_THAT(sharedStrings(root / "src" / "book.xlsx"), HasSubstr(">in place<"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root / "src"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"book.xlsx"});
    expectNoLeftovers(root);
}

// A corpus workbook on which LibreOffice 7.4 spins in its save: after two offices stopped at
// the time limit it is skipped as unreadable, with the cause, and the files after it convert.
TEST_F(LibreOfficeConversion, AWorkbookThatHangsTheOfficeTwiceIsSkippedAndTheRunGoesOn) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no sample corpus at " << kCorpus;
    copyIn("lxls_types.xls", "a.xls");
    copyIn("../xlsx/xw_comment03.xlsx", "m.xlsx");
    copyIn("lxls_types.xls", "z.xls");
    host.answers = {true};
    automation::LibreOfficeOptions officeOptions{TABULON_OFFICE_HELPER};
    officeOptions.callTimeout = std::chrono::seconds(5);
    auto backend = automation::makeLibreOfficeBackend(officeOptions);
    const auto start = std::chrono::steady_clock::now();
    RunOutcome result = runXlsToXlsx(options, host, *backend);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 2);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_THAT(host.questions[0], HasSubstr("no answer within 5 s"));
    EXPECT_TRUE(fs::exists(root / "save" / "z.xlsx"));
    EXPECT_FALSE(fs::exists(root / "save" / "m.xlsx"));
    EXPECT_LT(took, std::chrono::seconds(120));
    expectNoLeftovers(root);
}

TEST_F(LibreOfficeConversion, RelativeFoldersReachTheOfficeAsAbsolutePaths) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no sample corpus at " << kCorpus;
    copyIn("lxls_types.xls", "Sub/types.xls");
    const fs::path previous = fs::current_path();
    fs::current_path(root);
    options = {"src/", "save"};
    RunOutcome result = run();
    fs::current_path(previous);
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 1);
    EXPECT_TRUE(host.questions.empty()) << host.questions.front();
    EXPECT_THAT(sharedStrings(root / "save" / "Sub" / "types.xlsx"),
                HasSubstr(">string_in_row_3<"));
}

// A file name that is not UTF-8, as an archive unpacked on Linux leaves a GBK name: its bytes
// reach the office percent-encoded, and the output keeps the same bytes.
TEST_F(LibreOfficeConversion, AFileNameInGbkBytesConvertsUnderTheSameBytes) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no sample corpus at " << kCorpus;
    const std::string gbkName = "\xD5\xC5\xC8\xFD";  // 张三 in GBK
    copyIn("lxls_types.xls", fs::path(gbkName + ".xls"));
    RunOutcome result = run();
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 1);
    EXPECT_TRUE(host.questions.empty()) << host.questions.front();
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_THAT(sharedStrings(root / "save" / fs::path(gbkName + ".xlsx")),
                HasSubstr(">string_in_row_3<"));
    expectNoLeftovers(root);
}

TEST_F(LibreOfficeConversion, AnOutputThatCannotBeWrittenEndsTheRunWithTheSaveMessage) {
    writeIn("a.xls", excel21Worksheet("a", 1));
    writeIn("b.xls", excel21Worksheet("b", 2));
    fs::create_directories(root / "save" / "a.xlsx" / "in-the-way");
    RunOutcome result = run();
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.converted, 0);
    // The cause follows on a line of its own.
    EXPECT_EQ(host.messages,
              std::vector<std::string>{std::string(kErrTitle) + "|" + kXlsToXlsxSaveFailed +
                                       "\ncannot write " + (root / "save" / "a.xlsx").string() +
                                       ": " + std::strerror(EISDIR)});
    EXPECT_FALSE(fs::exists(root / "save" / "b.xlsx"));
}

TEST_F(LibreOfficeConversion, AReadOnlySaveFolderIsNamedAsTheCause) {
    writeIn("a.xls", excel21Worksheet("a", 1));
    testdoubles::ScratchMount save(root / "read-only", testdoubles::ScratchMount::Kind::ReadOnly);
    options.saveFolder = save.path();
    RunOutcome result = run();
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(host.messages, std::vector<std::string>{std::string(kErrTitle) + "|" +
                                                      kXlsToXlsxSaveFailed + "\n没有写入权限"});
    EXPECT_TRUE(fs::is_empty(save.path()));
}

// Offices started together share the cores: each runs its work on the threads it is given.
TEST_F(LibreOfficeConversion, AnOfficeRunsOnTheThreadsItIsGiven) {
    for (const std::size_t threads : {1, 3}) {
        auto backend = automation::makeLibreOfficeBackend({TABULON_OFFICE_HELPER});
        backend->setThreadsPerApplication(threads);
        auto app = backend->createApplication("Excel.Application");
        const std::vector<fs::path> offices = officeProcesses();
        ASSERT_EQ(offices.size(), 1u);
        std::string environment = contents(offices.front() / "environ");
        std::replace(environment.begin(), environment.end(), '\0', '\n');
        EXPECT_THAT("\n" + environment,
                    HasSubstr("\nMAX_CONCURRENCY=" + std::to_string(threads) + "\n"));
        app->quit();
    }
}

// An office that stops answering (stopped here; a stalled network share or an office fault
// in the field): the call times out, the office is killed, and the next workbook gets a fresh
// office on the same private profile.
TEST_F(LibreOfficeConversion, AHangingOfficeIsStoppedAndTheNextWorkbookGetsAFreshOne) {
    writeIn("first.xls", excel21Worksheet("first", 1));
    writeIn("after.xls", excel21Worksheet("after", 3));
    automation::LibreOfficeOptions officeOptions{TABULON_OFFICE_HELPER};
    // Long enough for a real office's calls on a busy machine; the stopped one never answers.
    officeOptions.callTimeout = std::chrono::seconds(15);
    auto backend = automation::makeLibreOfficeBackend(officeOptions);
    auto app = backend->createApplication("Excel.Application");
    ASSERT_EQ(signalOffices(SIGSTOP), 1);
    try {
        app->openWorkbook(root / "src" / "first.xls");
        FAIL() << "the call to a stopped office returned";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.failure(), Failure::Open);
        EXPECT_THAT(e.what(), HasSubstr("no answer within 15 s; the office was stopped"));
    }
    // Killed processes leave the process table a moment later on a busy machine.
    for (int wait = 0; wait < 100 && officesOfThisProcess() != 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(officesOfThisProcess(), 0);
    auto workbook = app->openWorkbook(root / "src" / "after.xls");
    workbook->saveAs(root / "save" / "after.xlsx", automation::kOpenXmlWorkbook);
    workbook->close();
    app->quit();
    EXPECT_THAT(sharedStrings(root / "save" / "after.xlsx"), HasSubstr(">after<"));
}

// The real office killed, or stopped so that it hangs, just before the second workbook: that
// workbook is tried again with a fresh office and saved; nothing is skipped.
class OfficeSignalledDuringARun : public LibreOfficeConversion,
                                  public ::testing::WithParamInterface<int> {};

TEST_P(OfficeSignalledDuringARun, TheWorkbookInWorkIsRetriedWithAFreshOfficeAndSaved) {
    writeIn("first.xls", excel21Worksheet("first", 1));
    writeIn("second.xls", excel21Worksheet("second", 2));
    writeIn("third.xls", excel21Worksheet("third", 3));
    struct SignallingHost : RecordingHost {
        int signal = 0;
        int signalled = 0;
        void setStatus(const std::string& text) override {
            RecordingHost::setStatus(text);
            if (text.ends_with("second.xls")) signalled = signalOffices(signal);
        }
    } signalling;
    signalling.signal = GetParam();
    signalling.answers = {true};
    automation::LibreOfficeOptions officeOptions{TABULON_OFFICE_HELPER};
    // Long enough for a real office's calls on a busy machine; the stopped one never answers.
    officeOptions.callTimeout = std::chrono::seconds(15);
    auto backend = automation::makeLibreOfficeBackend(officeOptions);

    RunOutcome result = runXlsToXlsx(options, signalling, *backend);

    EXPECT_EQ(signalling.signalled, 1);
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, 3);
    EXPECT_TRUE(signalling.questions.empty());
    EXPECT_TRUE(signalling.messages.empty()) << signalling.messages.front();
    EXPECT_THAT(sharedStrings(root / "save" / "second.xlsx"), HasSubstr(">second<"));
    EXPECT_THAT(sharedStrings(root / "save" / "third.xlsx"), HasSubstr(">third<"));
    expectNoLeftovers(root);
}

INSTANTIATE_TEST_SUITE_P(Signals, OfficeSignalledDuringARun, ::testing::Values(SIGKILL, SIGSTOP),
                         [](const ::testing::TestParamInfo<int>& param) {
                             // The label becomes part of the test's name, so a failure tells which
                             // of the two signals caused it.
                             return std::string(param.param == SIGKILL ? "killed" : "hung");
                         });

// A helper whose office hangs on any file named "hang": the call times out, the office is
// stopped, and the next file gets a fresh one. Runs everywhere, without LibreOffice.
TEST(OfficeWatchdog, AHangingCallTimesOutAndTheNextFileGetsAFreshOffice) {
    fs::path root = fs::temp_directory_path() / ("lo-watchdog-" + std::to_string(getpid()));
    fs::create_directories(root);
    fs::path helper = root / "hanging-office";
    std::ofstream(helper) << "#!/bin/sh\n"
                             "echo \"$2\" >> \"$0.starts\"\n"
                             "echo ready\n"
                             "while read -r verb path; do\n"
                             "  case \"$path\" in *hang*) sleep 600 ;; esac\n"
                             "  echo ok\n"
                             "  [ \"$verb\" = quit ] && exit 0\n"
                             "done\n";
    fs::permissions(helper, fs::perms::owner_all);
    for (const char* name : {"hang.xls", "a.xls"}) std::ofstream(root / name) << "x";
    automation::LibreOfficeOptions officeOptions{files::utf8FromPath(helper)};
    officeOptions.callTimeout = std::chrono::seconds(1);
    auto backend = automation::makeLibreOfficeBackend(officeOptions);
    auto app = backend->createApplication("Excel.Application");
    try {
        app->openWorkbook(root / "hang.xls");
        FAIL() << "the hanging call returned";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.failure(), Failure::Open);
        EXPECT_THAT(e.what(), HasSubstr("no answer within 1 s; the office was stopped"));
    }
    EXPECT_EQ(officesOfThisProcess(), 0);
    app->openWorkbook(root / "a.xls")->close();
    EXPECT_EQ(officesOfThisProcess(), 1);
    app->quit();
    EXPECT_EQ(officesOfThisProcess(), 0);
    std::string starts = contents(root / "hanging-office.starts");
    EXPECT_EQ(std::count(starts.begin(), starts.end(), '\n'), 2) << starts;
    fs::remove_all(root);
}

// A helper that stands in for the office: it saves an empty file for every store, and on the
// open of any file named "trouble" does what the case says. The conversion retries that file
// once with a fresh office; a file that stops that one too is unreadable: with the user's yes
// to the skip question (--skip-unreadable) it is skipped with the cause, and the next file gets
// a fresh office.
struct OfficeStopCase {
    const char* what;
    const char* onTrouble;  // shell commands run on "open ...trouble..."
    bool skipped;           // the trouble file stopped both offices
};

class OfficeStops : public ::testing::TestWithParam<OfficeStopCase> {};

TEST_P(OfficeStops, TheFileIsRetriedOnceWithAFreshOfficeThenSkippedAsUnreadable) {
    std::string name = GetParam().what;
    std::replace(name.begin(), name.end(), ' ', '-');
    fs::path root =
        fs::temp_directory_path() / ("lo-stops-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(root);
    fs::create_directories(root / "src");
    fs::create_directories(root / "save");
    fs::path helper = root / "stopping-office";
    std::ofstream(helper) << "#!/bin/sh\n"
                             "echo \"$2\" >> \"$0.starts\"\n"
                             "echo ready\n"
                             "tab=$(printf '\\t')\n"
                             "while IFS=\"$tab\" read -r verb path; do\n"
                             "  case \"$verb:$path\" in open:*trouble*) "
                          << GetParam().onTrouble
                          << " ;; esac\n"
                             "  [ \"$verb\" = store ] && : > \"$path\"\n"
                             "  echo ok\n"
                             "  [ \"$verb\" = quit ] && exit 0\n"
                             "done\n";
    fs::permissions(helper, fs::perms::owner_all);
    for (const char* input : {"a.xls", "trouble.xls", "z.xls"})
        std::ofstream(root / "src" / input) << "x";
    automation::LibreOfficeOptions officeOptions{files::utf8FromPath(helper)};
    officeOptions.callTimeout = std::chrono::seconds(1);
    auto backend = automation::makeLibreOfficeBackend(officeOptions);
    RecordingHost host;
    host.answers = {true, true};  // the user would skip unreadable files

    RunOutcome result = runXlsToXlsx({root / "src", root / "save"}, host, *backend);

    const bool skipped = GetParam().skipped;
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.converted, skipped ? 2 : 3);
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    std::string starts = contents(root / "stopping-office.starts");
    EXPECT_EQ(std::count(starts.begin(), starts.end(), '\n'), skipped ? 3 : 2) << starts;
    EXPECT_TRUE(fs::exists(root / "save" / "a.xlsx"));
    EXPECT_EQ(fs::exists(root / "save" / "trouble.xlsx"), !skipped);
    EXPECT_TRUE(fs::exists(root / "save" / "z.xlsx"));
    if (skipped) {
        ASSERT_EQ(host.questions.size(), 1u);
        EXPECT_THAT(host.questions[0],
                    ::testing::StartsWith(std::string(kErrTitle) + "|" + kSkipUnreadable +
                                          "\ncannot open " +
                                          files::utf8FromPath(root / "src" / "trouble.xls")));
    } else {
        EXPECT_TRUE(host.questions.empty());
    }
    EXPECT_EQ(officesOfThisProcess(), 0);
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OfficeStops,
    ::testing::Values(
        OfficeStopCase{"dies every time", "exit 9", true},
        OfficeStopCase{"hangs every time", "sleep 600", true},
        OfficeStopCase{"loses its office every time",
                       "printf 'lost\\tthe office has ended: DisposedException\\n'; exit 3", true},
        OfficeStopCase{"dies once", "[ -e \"$0.died\" ] || { : > \"$0.died\"; exit 9; }", false}),
    NamedByWhat());

// Runs everywhere: without the helper, the office or Calc the run says what is missing; an
// office that does not start adds its cause.
struct MissingCase {
    const char* what;
    const char* helperScript;  // nullptr: no helper at all
    // The text expected directly after the common message, with its own leading line break.
    std::string shown;
};

class LibreOfficeMissing : public ::testing::TestWithParam<MissingCase> {};

TEST_P(LibreOfficeMissing, TheRunShowsTheMissingApplicationMessageAndWhatToInstall) {
    fs::path root = fs::temp_directory_path() / ("lo-missing-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "src");
    std::ofstream(root / "src" / "a.xls") << "x";
    fs::path helper = root / "tabulon-office";
    if (GetParam().helperScript) {
        std::ofstream(helper) << GetParam().helperScript;
        fs::permissions(helper, fs::perms::owner_all);
    }
    RecordingHost host;
    auto backend = automation::makeLibreOfficeBackend({files::utf8FromPath(helper)});
    RunOutcome result = runXlsToXlsx({root / "src", root}, host, *backend);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(host.messages, std::vector<std::string>{std::string(kErrTitle) + "|" +
                                                      kApplicationMissing + GetParam().shown});
    EXPECT_TRUE(host.statuses.empty());
    fs::remove_all(root);
}

const std::string kInstallCalc = "\n此功能在本系统上需安装 LibreOffice Calc。";

// The helper's first word decides what is shown. After "missing" its text is dropped and only the
// install hint appears, as it does for exit status 127, with which the dynamic loader ends a
// program whose libraries are not found. After "error" the text is added as the cause.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibreOfficeMissing,
    ::testing::Values(
        MissingCase{"no helper", nullptr, kInstallCalc},
        MissingCase{"no office or no Calc",
                    "#!/bin/sh\nprintf 'missing\\tLibreOffice Calc is not installed\\n'\n",
                    kInstallCalc},
        MissingCase{"no office libraries", "#!/bin/sh\nexit 127\n", kInstallCalc},
        MissingCase{"office does not start",
                    "#!/bin/sh\nprintf 'error\\tthe office ended with status 1\\n'\n",
                    kInstallCalc + "\nLibreOffice did not start: the office ended with status 1"}),
    NamedByWhat());

}  // namespace
}  // namespace tabulon
