/*
 * Drives the main window's handlers and buttons without a user: a recording function stands in for
 * the settings writer and scripted dialogs supply the answers and collect the boxes shown. The
 * tests follow a chosen folder from the chooser through the writer to the label, including the
 * mark for a folder that could not be stored. Others press the conversion buttons and then wait
 * for the worker, whose messages are compared in order. The writer pointer, the working flag and
 * the recorded calls are globals, so the fixture sets them before each test and detaches the
 * writer and the watched window afterwards.
 */
#include <gtest/gtest.h>

#include "../test_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "folder_label.h"
#include "globals.h"
#include "my_ui.h"
#include "scripted_dialogs.h"
#include "settings.h"
#include "tiny_workbook.h"
#include "user_config_folder.h"
#include "wait_for_worker.h"
#include "zip_entry.h"

namespace {

// One call of the settings writer, held as copies. labelAtCall is the label's text at that moment,
// which is how a test can tell whether the write came before or after the label changed.
struct WriterCall {
    std::string path, key, value;
    QString labelAtCall;
};
std::vector<WriterCall> writerCalls;
// What the recording writer returns: 1 counts as saved, 0 as a failed write.
int writerResult = 1;
// The window whose labels recordingWriter reads. It must point to a living window whenever a
// handler may call the writer.
MyUi* watched = nullptr;

int recordingWriter(const char* path, const char* key, const char* value) {
    // Any key other than "srcpath" is taken as the save folder's. The key is turned into a
    // std::string so that its text is compared, not its address.
    QString label = std::string(key) == "srcpath" ? watched->sVarLblSrcFolder->get()
                                                  : watched->sVarLblSaveFolder->get();
    writerCalls.push_back({path, key, value, label});
    return writerResult;
}

// A chosen folder as the window shows it and writes it: in the platform's own separators.
QString native(const QString& path) { return QDir::toNativeSeparators(path); }
// For expected bytes that may be GBK. Latin-1 maps every byte to one character and back, so
// "\xca\xfd" comes through unchanged and only separators can differ.
std::string native(const char* bytes) {
    return QDir::toNativeSeparators(QString::fromLatin1(bytes)).toLatin1().toStdString();
}

// Fixture with a fresh window per test. SetUp runs after the members are constructed, so the
// configuration folder and the scripted dialogs are in place before the window exists.
class Controller : public testing::Test {
  protected:
    void SetUp() override {
        writerCalls.clear();
        writerResult = 1;
        pellDLL = recordingWriter;
        g_tvqFilePath = QStringLiteral("/opt/tabulon/Tabulon.tvq");
        g_working = 0;
        window_ = std::make_unique<MyUi>();
        watched = window_.get();
        // Two different starting texts, so that an untouched label can be recognised and the two
        // labels cannot be mistaken for each other.
        window_->sVarLblSrcFolder->set(QStringLiteral("before-src"));
        window_->sVarLblSaveFolder->set(QStringLiteral("before-save"));
    }
    void TearDown() override {
        // The wait comes first: a worker still running could otherwise meet a cleared writer or a
        // destroyed window.
        waitUntilIdle();
        pellDLL = nullptr;
        watched = nullptr;
    }
    // The assertion leaves only this function. After a timeout the test is marked as failed, but
    // its caller carries on with the next line.
    static void waitUntilIdle(qint64 milliseconds = 10000) {
        ASSERT_TRUE(workerEnded(milliseconds));
    }

    UserConfigFolder config_;  // where the UTF-8 companion of the settings goes
    ScriptedDialogs dialogs_;
    // Declared last, so destroyed first, while the dialogs and the configuration folder still
    // exist.
    std::unique_ptr<MyUi> window_;
};

// One answer of the folder chooser and its expected effect. A null QString as the chosen folder
// means the user cancelled.
struct ChooserCase {
    const char* what;
    QString chosen;
    const char* written;  // nullptr: nothing written
    QString shown;        // empty: the label unchanged
};

class FolderChooser : public Controller, public testing::WithParamInterface<ChooserCase> {};

TEST_P(FolderChooser, WritesTheSettingBeforeTheLabelChanges) {
    dialogs_.chosen = GetParam().chosen;
    window_->on_lblSrcFolder_click(nullptr);
    window_->on_lblSaveFolder_click(nullptr);
    // Two kinds of case write nothing. "cancelled" has an empty shown text and leaves both labels
    // alone; "outside GBK" has a shown text, so the labels must change although the writer was
    // never called.
    if (GetParam().written == nullptr) {
        EXPECT_TRUE(writerCalls.empty()) << GetParam().what;
        bool unchanged = GetParam().shown.isEmpty();
        EXPECT_EQ(window_->sVarLblSrcFolder->get(),
                  unchanged ? QStringLiteral("before-src") : native(GetParam().shown));
        EXPECT_EQ(window_->sVarLblSaveFolder->get(),
                  unchanged ? QStringLiteral("before-save") : native(GetParam().shown));
        return;
    }
    // Fatal on purpose, because the lines below index both entries.
    ASSERT_EQ(writerCalls.size(), 2u) << GetParam().what;
    EXPECT_EQ(writerCalls[0].path, "/opt/tabulon/Tabulon.tvq");
    EXPECT_EQ(writerCalls[0].key, "srcpath");
    EXPECT_EQ(writerCalls[0].value, native(GetParam().written));
    // The old text at the time of the call proves the order: the setting is written first, then
    // the label changes.
    EXPECT_EQ(writerCalls[0].labelAtCall, QStringLiteral("before-src"));
    EXPECT_EQ(writerCalls[1].key, "savepath");
    // By now the source label already shows the new folder, while the save label must still hold
    // its old text.
    EXPECT_EQ(writerCalls[1].labelAtCall, QStringLiteral("before-save"));
    EXPECT_EQ(window_->sVarLblSrcFolder->get(), native(GetParam().shown));
    EXPECT_EQ(window_->sVarLblSaveFolder->get(), native(GetParam().shown));
}

// The chooser hands back Qt's form ("/" separators); the window keeps the platform's own.
#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderChooser,
    testing::Values(ChooserCase{"cancelled", QString(), nullptr, QString()},
                    ChooserCase{"native form", QStringLiteral("C:/data//in/"), "C:\\data\\in",
                                QStringLiteral("C:\\data\\in")},
                    ChooserCase{"root keeps its separator", QStringLiteral("C:/"), "C:\\",
                                QStringLiteral("C:\\")},
                    ChooserCase{"GBK bytes", QStringLiteral("C:/数据"), "C:\\\xca\xfd\xbe\xdd",
                                QStringLiteral("C:\\数据")},
                    // Used in this run, not remembered.
                    ChooserCase{"outside GBK", QStringLiteral("C:/data/\U0001F600"), nullptr,
                                QStringLiteral("C:\\data\\\U0001F600")}),
    NamedByWhat());
#else
// "/data//in/" must come out as "/data/in", losing the doubled and the trailing separator, while
// "/" alone keeps its only one. The two Chinese characters are expected as four GBK bytes, not as
// six UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(Cases, FolderChooser,
                         testing::Values(ChooserCase{"cancelled", QString(), nullptr, QString()},
                                         ChooserCase{"native form", QStringLiteral("/data//in/"),
                                                     "/data/in", QStringLiteral("/data/in")},
                                         ChooserCase{"root keeps its separator",
                                                     QStringLiteral("/"), "/", QStringLiteral("/")},
                                         ChooserCase{"GBK bytes", QStringLiteral("/数据"),
                                                     "/\xca\xfd\xbe\xdd", QStringLiteral("/数据")},
                                         // Used in this run, not remembered.
                                         ChooserCase{"outside GBK",
                                                     QStringLiteral("/data/\U0001F600"), nullptr,
                                                     QStringLiteral("/data/\U0001F600")}),
                         NamedByWhat());
#endif

// The second choice equals what the label already shows, and still has to reach the writer.
TEST_F(Controller, ChoosingTheSameFolderAgainWritesItAgain) {
    dialogs_.chosen = QStringLiteral("/data");
    window_->on_lblSrcFolder_click(nullptr);
    window_->on_lblSrcFolder_click(nullptr);
    EXPECT_EQ(writerCalls.size(), 2u);
}

// One combination of the two places a folder can be stored in, and whether the label must carry
// the mark.
struct NotSavedCase {
    const char* what;
    QString chosen;
    int writerResult;
    bool companionBlocked;  // a folder in the companion's place: no file can be written there
    bool marked;
};

class FolderNotRemembered : public Controller, public testing::WithParamInterface<NotSavedCase> {
  protected:
    // Reads the tool tip because the mark appears there, while the label's variable keeps the bare
    // folder that a run would use.
    QString tip(const char* label) {
        return window_->findChild<FolderLabel*>(QString::fromLatin1(label))->toolTip();
    }
};

// A folder that the settings file does not hold is shown with "（未保存）" after it, until a
// folder is remembered again.
TEST_P(FolderNotRemembered, IsMarkedInItsLabel) {
    const NotSavedCase& c = GetParam();
    dialogs_.chosen = c.chosen;
    writerResult = c.writerResult;
    if (c.companionBlocked) {
        // Has to happen before the clicks, so that the attempt to write the companion meets a
        // folder at that path.
        ASSERT_TRUE(QDir().mkpath(settingsCompanionPath()));
    }
    window_->on_lblSrcFolder_click(nullptr);
    window_->on_lblSaveFolder_click(nullptr);
    QString marker = c.marked ? QStringLiteral("（未保存）") : QString();
    EXPECT_EQ(window_->sVarLblSrcFolder->get(), native(c.chosen)) << c.what;  // the folder itself
    EXPECT_EQ(tip("lblSrcFolder"), native(c.chosen) + marker) << c.what;
    EXPECT_EQ(tip("lblSaveFolder"), native(c.chosen) + marker) << c.what;
    // Remembered the next time: the mark goes.
    dialogs_.chosen = QStringLiteral("/data/ok");
    // The companion may still be blocked here, but "/data/ok" fits GBK and the writer now
    // succeeds, so that alone must clear the mark.
    writerResult = 1;
    window_->on_lblSrcFolder_click(nullptr);
    EXPECT_EQ(tip("lblSrcFolder"), native(QStringLiteral("/data/ok")));
    // Each label has its own mark: remembering the source folder must not clear the one on the
    // save folder.
    EXPECT_EQ(tip("lblSaveFolder"), native(c.chosen) + marker);
}

// The mark is expected only when both places fail. A failed write or a name outside GBK alone is
// covered by the companion; with the companion blocked as well, nothing holds the folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderNotRemembered,
    testing::Values(
        NotSavedCase{"saved", QStringLiteral("/data/in"), 1, false, false},
        // Kept in the UTF-8 companion of the user's settings instead.
        NotSavedCase{"write failed", QStringLiteral("/data/in"), 0, false, false},
        NotSavedCase{"outside GBK", QStringLiteral("/data/\U0001F600"), 1, false, false},
        NotSavedCase{"write failed, no companion", QStringLiteral("/data/in"), 0, true, true},
        NotSavedCase{"outside GBK, no companion", QStringLiteral("/data/\U0001F600"), 1, true,
                     true}),
    NamedByWhat());

// The folder is identical both times and only the outcome of saving differs, so the label has to
// be refreshed even though its text value did not change.
TEST_F(Controller, TheSameFolderRememberedAtLastLosesItsMark) {
    dialogs_.chosen = QStringLiteral("/data/in");
    writerResult = 0;
    ASSERT_TRUE(QDir().mkpath(settingsCompanionPath()));
    window_->on_lblSrcFolder_click(nullptr);
    writerResult = 1;
    window_->on_lblSrcFolder_click(nullptr);
    EXPECT_EQ(window_->findChild<FolderLabel*>(QStringLiteral("lblSrcFolder"))->toolTip(),
              native(QStringLiteral("/data/in")));
}

// Three choosers are opened: at an existing folder, at the placeholder text and at a path that
// does not exist. Only the first passes its folder on; the other two must start with an empty one.
TEST_F(Controller, TheChooserOpensAtTheLabelsFolderWhenItExists) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    window_->sVarLblSrcFolder->set(folder.path());
    window_->sVarLblSaveFolder->set(QStringLiteral("点击选择转换后保存路径"));
    window_->on_lblSrcFolder_click(nullptr);  // cancelled
    window_->on_lblSaveFolder_click(nullptr);
    window_->sVarLblSrcFolder->set(folder.path() + QStringLiteral("/gone"));
    window_->on_lblSrcFolder_click(nullptr);
    EXPECT_EQ(dialogs_.startFolders, (QStringList{folder.path(), QString(), QString()}));
}

TEST_F(Controller, NotesBoxShowsTheFourItems) {
    window_->on_labExplain_click(nullptr);
    ASSERT_EQ(dialogs_.shown.size(), 1);
    // A recorded box is its title and its text joined by "|", so part 0 is the title and part 1
    // the whole text, whose items are separated by blank lines.
    QStringList parts = dialogs_.shown[0].split(u'|');
    EXPECT_EQ(parts[0], QStringLiteral("必读："));
    QStringList items = parts[1].split(QStringLiteral("\n\n"));
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], QStringLiteral("1. "
                                       "本软件无需安装，解压后运行即可，但请勿解压到需要管理员权限"
                                       "的系统文件夹，否则无法保存设置，无法正常升级。"));
    EXPECT_EQ(items[1], QStringLiteral("2. "
                                       "如有需管理员权限的设置，请使用“以管理员身份运行“("
                                       "鼠标指向软件exe文件点击右键即可选择)，否则无法保存设置。"));
    EXPECT_EQ(items[2], QStringLiteral("3. 软件请在微软Windows7或以上系统运行，不支持xp系统。"));
    EXPECT_EQ(items[3], QStringLiteral("4. "
                                       "软件需要对电脑文件进行修改操作，如果360等软件询问是否允许，"
                                       "请选择总是运行，并勾选不再询问。"));
}

// The parameter is the object name of the button to press, so both tests below run once for each
// conversion.
class ConversionButton : public Controller, public testing::WithParamInterface<const char*> {};

TEST_P(ConversionButton, TwoQuickPressesStartOneWorker) {
    // A lone dot is expected to be refused as a missing source folder, so the worker ends soon and
    // converts nothing.
    window_->sVarLblSrcFolder->set(QStringLiteral("."));
    auto* first = window_->findChild<QPushButton*>(QString::fromLatin1(GetParam()));
    auto* other = window_->findChild<QPushButton*>(QStringLiteral("btnXlsToXlsx"));
    first->click();
    EXPECT_EQ(g_working, 1);  // claimed before the worker thread runs
    other->click();
    first->click();
    waitUntilIdle();
    // The two later presses are each answered with this box at once; the worker's own message
    // comes after them, during the wait. For btnXlsToXlsx both pointers are the same button, and
    // the result must be the same.
    const QString busy = QStringLiteral("Message:|有处理任务未完成,如需强行停止,请重启软件!");
    EXPECT_EQ(dialogs_.shown,
              (QStringList{busy, busy,
                           QStringLiteral("Err Message:|源文件夹路径不存在,请选选择文件夹!")}));
    // Idle again: the next press starts a worker.
    dialogs_.shown.clear();
    first->click();
    waitUntilIdle();
    EXPECT_EQ(dialogs_.shown,
              QStringList{QStringLiteral("Err Message:|源文件夹路径不存在,请选选择文件夹!")});
}

// The temporary folder exists, so the source check passes and the placeholder text in the save
// label is what stops the run.
TEST_P(ConversionButton, RefusesAMissingSaveFolderAfterTheSourceFolder) {
    window_->sVarLblSrcFolder->set(QDir::tempPath());
    window_->sVarLblSaveFolder->set(QStringLiteral("点击选择转换后保存路径"));
    window_->findChild<QPushButton*>(QString::fromLatin1(GetParam()))->click();
    waitUntilIdle();
    EXPECT_EQ(dialogs_.shown,
              QStringList{QStringLiteral("Err Message:|保存文件夹路径不存在,请选选择文件夹!")});
}

INSTANTIATE_TEST_SUITE_P(Buttons, ConversionButton,
                         testing::Values("btnXlsxToCsv", "btnCsvToXlsx", "btnXlsToXlsx"));

#ifdef TABULON_OFFICE_PROGRAM_DIR
// The whole way from the button to the saved workbooks, with the installed LibreOffice: an
// unreadable file is skipped on "Yes" and the run goes on to the next one.
TEST_F(Controller, XlsToXlsxConvertsTheFolderTreeThroughTheInstalledOffice) {
    // The macro only says where the office was expected at build time, so its presence is checked
    // again when the test runs.
    if (!std::filesystem::exists(TABULON_STAGE_DIR "/tabulon-office") ||
        !std::filesystem::exists(TABULON_OFFICE_PROGRAM_DIR "/soffice.bin"))
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const std::filesystem::path src = root.filePath(QStringLiteral("src")).toStdString();
    const std::filesystem::path save = root.filePath(QStringLiteral("save")).toStdString();
    // The sub-folder is made under the source only; the run itself has to create its counterpart
    // under the save folder.
    std::filesystem::create_directories(src / "年度");
    std::filesystem::create_directories(save);
    // Plain text under an .xls name, which is the file the office must fail to open.
    std::ofstream(src / "bad.xls") << "name,amount\nalpha,1\n";
    std::ofstream(src / "年度" / "tiny.xls", std::ios::binary)
        << tabulon::testdoubles::excel21Worksheet("alpha", 42.5);
    window_->sVarLblSrcFolder->set(QString::fromStdString(src.string()));
    window_->sVarLblSaveFolder->set(QString::fromStdString(save.string()));
    // Answers "Yes" to the question whether to skip the unreadable file.
    dialogs_.answer = true;

    window_->findChild<QPushButton*>(QStringLiteral("btnXlsToXlsx"))->click();
    // Three minutes instead of the default ten seconds, since a real office has to start and
    // convert.
    waitUntilIdle(180000);

    // The question, with the office's own words for the cause under it.
    ASSERT_EQ(dialogs_.shown.size(), 1);
    EXPECT_TRUE(dialogs_.shown[0].startsWith(
        QStringLiteral("Err Message:|无法正确打开该文件,是否跳过并继续？\n")))
        << dialogs_.shown[0].toStdString();
    QString status = window_->sVarLblShowFilePath->get();
    // One of the two inputs counts as converted. The seconds vary from run to run, so only the
    // text around them is compared.
    EXPECT_TRUE(status.startsWith(QStringLiteral("成功转换1个文件，耗时")) &&
                status.endsWith(QStringLiteral("秒!")))
        << status.toStdString();
    // An .xlsx file is a zip archive, and a text cell's content is looked up here in its shared
    // strings. The brackets in ">alpha<" make sure the whole text matches.
    std::optional<std::string> strings = tabulon::testdoubles::readZipEntry(
        (save / "年度" / "tiny.xlsx").string(), "xl/sharedStrings.xml");
    ASSERT_TRUE(strings.has_value());
    EXPECT_NE(strings->find(">alpha<"), std::string::npos) << *strings;
    EXPECT_FALSE(std::filesystem::exists(save / "bad.xlsx"));
}
#endif

TEST_F(Controller, ClosingAsksOnlyWhileAConversionRuns) {
    const QString question = QStringLiteral("Message:|修改工作正在进行,确定退出吗?");
    // The window deletes itself once closing is accepted, so the fixture must give up ownership or
    // it would be deleted twice. QPointer turns null when that happens.
    QPointer<MyUi> window = window_.release();
    watched = nullptr;
    // Only pretends that a run is going on; no worker is started.
    g_working = 1;
    dialogs_.answer = false;
    window->close();
    // Deferred deletion normally waits for an event loop, which this test does not run. Delivering
    // those events by hand makes the check below meaningful: a window that was going to be deleted
    // would be gone by now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull()) << "Cancel destroyed the window";
    EXPECT_EQ(dialogs_.shown, QStringList{question});
    dialogs_.answer = true;
    // Calls the handler directly this time, where the first attempt went through close(); both
    // have to ask the same question.
    window->on_closing();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "OK kept the window";
    EXPECT_EQ(dialogs_.shown, (QStringList{question, question}));
    // Back to idle before the next window is closed, which must then go without a question.
    g_working = 0;

    QPointer<MyUi> idle = new MyUi;
    dialogs_.shown.clear();
    idle->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(idle.isNull());
    EXPECT_TRUE(dialogs_.shown.isEmpty());
}

TEST_F(Controller, SheetAndCellChoicesEnableTheirEntries) {
    // The rows depend on their order: the unknown mode in the third must leave the entries as the
    // second set them, with the name enabled and the number disabled.
    const struct {
        QString mode;
        bool spin, name;
    } sheet[] = {{QStringLiteral("指定第N个Sheet"), true, false},
                 {QStringLiteral("指定名称Sheet"), false, true},
                 {QStringLiteral("something else"), false, true},  // unchanged
                 {QStringLiteral("所有Sheet"), false, false}};
    for (const auto& c : sheet) {
        // Sets the variable and then calls the handler, as a choice in the window would; the
        // enabled states are checked after the handler has run.
        window_->sVarSelSht->set(c.mode);
        window_->on_selSht_click();
        EXPECT_EQ(window_->sboxShtNum->isEnabled(), c.spin) << c.mode.toStdString();
        EXPECT_EQ(window_->entryShtName->isEnabled(), c.name) << c.mode.toStdString();
    }
    window_->sVarCellSel->set(QStringLiteral("单元格区域"));
    window_->on_rbtnSelCell_click();
    EXPECT_TRUE(window_->entryCellRange->isEnabled());
    window_->sVarCellSel->set(QStringLiteral("所有已使用单元格"));
    window_->on_rbtnSelCell_click();
    EXPECT_FALSE(window_->entryCellRange->isEnabled());
    window_->bVarOptShtName->set(true);
    window_->on_cbtnOptShtName_click();
    EXPECT_TRUE(window_->entryOptShtName->isEnabled());
    window_->bVarOptShtName->set(false);
    window_->on_cbtnOptShtName_click();
    EXPECT_FALSE(window_->entryOptShtName->isEnabled());
}

}  // namespace
