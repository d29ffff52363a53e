// Qt's own texts in Chinese: the standard buttons of the boxes the window shows and the folder
// chooser, from the catalogue staged in the installation folder.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include "dialogs.h"
#include "qt_translations.h"

namespace {

const QString kStage = QStringLiteral(TABULON_STAGE_DIR);

// The captions of the buttons of the box that `ask` shows, read while it is shown; the box
// is then answered with its first button.
QStringList buttonsOfTheShownBox(const std::function<void()>& ask) {
    QStringList captions;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        for (QAbstractButton* b : box->buttons()) captions << b->text();
        captions.sort();
        box->buttons().first()->click();
    });
    ask();
    return captions;
}

class QtChinese : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(tabulon::translations::installQtChinese(kStage)); }
};

TEST_F(QtChinese, IsStagedInTheInstallationFolder) {
    EXPECT_TRUE(QFileInfo(kStage + QStringLiteral("/translations/qtbase_zh_CN.qm")).isFile());
}

TEST_F(QtChinese, TheQuestionsAndTheNoticeShowChineseButtons) {
    Dialogs real;
    EXPECT_EQ(buttonsOfTheShownBox([&] {
                  real.askOkCancel(nullptr, QStringLiteral("Message:"),
                                   QStringLiteral("修改工作正在进行,确定退出吗?"));
              }),
              (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
    EXPECT_EQ(buttonsOfTheShownBox([&] {
                  real.askYesNo(nullptr, QStringLiteral("Err Message:"),
                                QStringLiteral("无法正确打开该文件,是否跳过并继续？"));
              }),
              // With their access keys, shown as 否(N) and 是(Y), as Windows shows them.
              (QStringList{QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}));
    EXPECT_EQ(buttonsOfTheShownBox([&] {
                  real.information(nullptr, QStringLiteral("Message:"),
                                   QStringLiteral("有处理任务未完成,如需强行停止,请重启软件!"));
              }),
              QStringList{QStringLiteral("确定")});
}

TEST_F(QtChinese, TheFolderChooserSpeaksChinese) {
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Find Directory"),
              QStringLiteral("Find Directory"));
}

}  // namespace
