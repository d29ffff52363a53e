// The CSV-to-XLSX run from the window, end to end: the panel's widgets set as a user would,
// the button pressed, the worker's workbook read back and its texts on the status line and in
// the boxes.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "codec.h"
#include "globals.h"
#include "my_ui.h"
#include "output_file.h"
#include "scripted_dialogs.h"
#include "wait_for_worker.h"
#include "window_host.h"
#include "xlsx_cells.h"

namespace {

namespace fs = std::filesystem;
using tabulon::testdoubles::readWorkbook;
using tabulon::testdoubles::Rows;

class CsvToXlsxWindow : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        source_ = fs::path(folder_.path().toStdString()) / "src";
        save_ = fs::path(folder_.path().toStdString()) / "save";
        fs::create_directories(source_ / "sub");
        fs::create_directories(save_);
        g_working = 0;
        window_ = std::make_unique<MyUi>();
        window_->sVarLblSrcFolder->set(QString::fromStdString(source_.string()));
        window_->sVarLblSaveFolder->set(QString::fromStdString(save_.string()));
    }

    template <typename W>
    W* widget(const char* name) {
        auto* found = window_->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Presses the button and lets the GUI thread serve the worker until it is done.
    void runFromTheButton() {
        widget<QPushButton>("btnCsvToXlsx")->click();
        ASSERT_TRUE(workerEnded());
    }

    QString statusLine() const { return window_->sVarLblShowFilePath->get(); }

    QTemporaryDir folder_;
    fs::path source_, save_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<MyUi> window_;
};

TEST_F(CsvToXlsxWindow, ConvertsWithThePanelsOptions) {
    std::ofstream(source_ / "sub" / "订单.csv", std::ios::binary)
        << tabulon::text::encodeFromUtf8("名称||\"数量||单位\"||备注,逗号\n螺丝||12||\n", "gbk");
    widget<QComboBox>("cboxCsvEncoding")->setEditText(QStringLiteral(" gbk "));
    widget<QRadioButton>("rbtnOther")->click();
    widget<QLineEdit>("entryOther")->setText(QStringLiteral("||"));
    widget<QCheckBox>("cbtnOptShtName")->click();
    ASSERT_TRUE(widget<QLineEdit>("entryOptShtName")->isEnabled());
    widget<QLineEdit>("entryOptShtName")->setText(QStringLiteral("汇总"));

    runFromTheButton();

    EXPECT_TRUE(dialogs_.shown.isEmpty()) << dialogs_.shown.join(u'\n').toStdString();
    auto workbook = readWorkbook(save_ / "sub" / "订单.xlsx");
    EXPECT_EQ(workbook.sheetTitles, std::vector<std::string>{"汇总"});
    EXPECT_EQ(workbook.rows, (Rows{{"名称", "数量||单位", "备注,逗号"}, {"螺丝", "12"}}));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^成功转换1个文件，耗时[0-9]+\\.[0-9]{1,2}秒!$"))
                    .match(statusLine())
                    .hasMatch())
        << statusLine().toStdString();
}

TEST_F(CsvToXlsxWindow, AFailureIsShownInABoxAndTheStatusLineKeepsTheFile) {
    fs::path input = source_ / "a.csv";
    std::ofstream(input) << "a\n";
    widget<QComboBox>("cboxCsvEncoding")->setEditText(QStringLiteral("no-such-encoding"));

    runFromTheButton();

    EXPECT_EQ(dialogs_.shown, QStringList{QStringLiteral("Err Message:|csv字符编码有误!")});
    // The file as the run lists it: in the platform's own separators.
    EXPECT_EQ(statusLine(), QString::fromStdString(input.make_preferred().string()));
    EXPECT_TRUE(fs::is_empty(save_));
}

// The window checks a fixed sheet name by the writer's own rule before anything is created.
TEST_F(CsvToXlsxWindow, AFixedSheetNameTheWorkbookCannotHoldIsRefusedFirst) {
    std::ofstream(source_ / "sub" / "a.csv") << "a\n";
    widget<QCheckBox>("cbtnOptShtName")->click();
    widget<QLineEdit>("entryOptShtName")->setText(QStringLiteral("汇总") + QChar(0xFFFF));

    runFromTheButton();

    EXPECT_EQ(dialogs_.shown, QStringList{QStringLiteral(
                                  "Err Message:|指定工作表名称不能包含控制字符或U+FFFE、U+FFFF!")});
    EXPECT_TRUE(fs::is_empty(save_));
}

#ifndef _WIN32
// A temporary that a killed run left in the save folder: the run removes it and says so in one
// box once it has ended.
TEST_F(CsvToXlsxWindow, ATemporaryLeftByAKilledRunIsRemovedAndNamedAtTheEnd) {
    std::ofstream(source_ / "sub" / "a.csv") << "a\n";
    fs::create_directories(save_ / "sub");
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    std::string name;
    {
        // This process's own name form, with the ended process for its owner.
        tabulon::output::OutputFile model(save_ / "model.csv");
        name = model.temporary().filename().string();
    }
    const std::string self = "." + std::to_string(::getpid()) + "-";
    name.replace(name.rfind(self), self.size(), "." + std::to_string(ended) + "-");
    const fs::path abandoned = save_ / "sub" / name;
    std::ofstream(abandoned) << "half";

    runFromTheButton();

    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_EQ(dialogs_.shown,
              QStringList{QString::fromStdString("Message:|已删除被中断的转换留下的临时文件：" +
                                                 abandoned.string())});
    EXPECT_TRUE(statusLine().startsWith(QStringLiteral("成功转换1个文件")))
        << statusLine().toStdString();
}
#endif

// A sub-folder left out of the run is said in the box at the end, as a failure.
TEST_F(CsvToXlsxWindow, TheNoticesOfARunComeInOneBoxAtItsEnd) {
    WindowHost host(*window_);
    host.abandonedTemporaryRemoved("/out/.~a.csv.1-0123456789ab.tabulon-part");
    host.folderLeftOut("/in/locked", "Permission denied");
    EXPECT_TRUE(dialogs_.shown.isEmpty());
    host.showNotices();
    EXPECT_EQ(dialogs_.shown,
              QStringList{QStringLiteral("Err Message:|已删除被中断的转换留下的临时文件：/out/"
                                         ".~a.csv.1-0123456789ab.tabulon-part\n"
                                         "源文件夹中的文件夹无法读取，其中的文件未转换\n"
                                         "文件夹：/in/locked\n原因：Permission denied")});
}

}  // namespace
