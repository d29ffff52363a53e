// The "xlsx转csv" button end to end, off screen: the panel's widgets set as a user would, the
// worker run on its own thread, the CSV bytes and the status line or box at its end.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include "globals.h"
#include "line_end.h"
#include "my_ui.h"
#include "path_text.h"
#include "run_common.h"
#include "scripted_dialogs.h"
#include "xlsx_fixture.h"

namespace {

using namespace tabulon::testdoubles;

QString qtext(const std::filesystem::path& path) {
    return QString::fromStdString(tabulon::files::utf8FromPath(path));
}

class XlsxToCsvWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        g_working = 0;
        // Two sheets, each with its title in A1 and a number and a Chinese text in row 2.
        FixtureWorkbook book;
        for (const char* title : {"first", "second"})
            book.sheets.push_back({title,
                                   row(1, inlineText("A1", title)) +
                                       row(2, num("A2", "0.5") + inlineText("B2", "表")),
                                   {},
                                   false});
        std::filesystem::create_directories(folders_.source / "子");
        writeWorkbook(folders_.source / "子" / "book.xlsx", book);
        window_.sVarLblSrcFolder->set(qtext(folders_.source));
        window_.sVarLblSaveFolder->set(qtext(folders_.save));
    }

    void pressAndWait() {
        window_.findChild<QPushButton*>(QStringLiteral("btnXlsxToCsv"))->click();
        QElapsedTimer timer;
        timer.start();
        while (g_working != 0 && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(g_working, 0) << "the worker did not end";
    }

    Folders folders_;
    ScriptedDialogs dialogs_;
    MyUi window_;
};

TEST_F(XlsxToCsvWindow, ConvertsWithThePanelsOptions) {
    window_.sVarSelSht->set(QStringLiteral("指定第N个Sheet"));
    window_.on_selSht_click();
    window_.sboxShtNum->setValue(2);
    window_.bVarWithShtName->set(false);
    window_.sVarCsvEncoding->set(QStringLiteral(" utf-8-sig "));
    window_.sVarCellSel->set(QStringLiteral("单元格区域"));
    window_.on_rbtnSelCell_click();
    window_.entryCellRange->setText(QStringLiteral("B2，A1：A2"));
    pressAndWait();
    EXPECT_TRUE(dialogs_.shown.isEmpty()) << dialogs_.shown.join(u'\n').toStdString();
    const std::string lineEnd(tabulon::csv::platformLineEnd());
    EXPECT_EQ(contents(folders_.save / "子" / "book.csv"),
              "\xef\xbb\xbf\xe8\xa1\xa8" + lineEnd + "second" + lineEnd + "0.5" + lineEnd);
    const QString status = window_.sVarLblShowFilePath->get();
    EXPECT_TRUE(status.startsWith(QStringLiteral("成功转换1个文件，耗时"))) << status.toStdString();
    EXPECT_TRUE(status.endsWith(QStringLiteral("秒!"))) << status.toStdString();
}

TEST_F(XlsxToCsvWindow, ARejectedAreaShowsItsBoxAndLeavesTheWorkbooksPath) {
    window_.sVarCellSel->set(QStringLiteral("单元格区域"));
    window_.entryCellRange->setText(QStringLiteral("A1:C"));
    pressAndWait();
    EXPECT_EQ(dialogs_.shown, QStringList{QStringLiteral("Err Message:|单元格区域填写不正确!")});
    EXPECT_EQ(window_.sVarLblShowFilePath->get(), qtext(folders_.source / "子" / "book.xlsx"));
    // The run ended before the sheet's first record: its file was never written.
    EXPECT_FALSE(std::filesystem::exists(folders_.save / "子" / "book_first.csv"));
}

}  // namespace
