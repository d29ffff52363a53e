// The window from the keyboard (initial focus, the encoding box, the folder labels) and long
// texts in the folder labels and the status line.

#include <gtest/gtest.h>

#include "../test_names.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "elided_label.h"
#include "folder_label.h"
#include "my_frame.h"

namespace {

// Logs each label activation in order as the label's name and its trigger. The overrides do not
// call the base versions, so a test sees only the log.
class RecordingFrame : public MyFrame {
  public:
    void on_labExplain_click(QMouseEvent* e) override {
        // The event pointer tells the two routes apart: a null one is logged as "key", any other
        // as "mouse". A left click on the save label thus gives "lblSaveFolder:mouse".
        calls << QStringLiteral("labExplain:%1")
                     .arg(e ? QStringLiteral("mouse") : QStringLiteral("key"));
    }
    void on_lblSrcFolder_click(QMouseEvent* e) override {
        calls << QStringLiteral("lblSrcFolder:%1")
                     .arg(e ? QStringLiteral("mouse") : QStringLiteral("key"));
    }
    void on_lblSaveFolder_click(QMouseEvent* e) override {
        calls << QStringLiteral("lblSaveFolder:%1")
                     .arg(e ? QStringLiteral("mouse") : QStringLiteral("key"));
    }
    QStringList calls;
};

// A shown, active window of the size the program gives it.
class ShownWindow : public testing::Test {
  protected:
    // The size is set before the window is shown, so the first visible layout already has it.
    // Focus checks mean something only in an active window, and a failed ASSERT here keeps the
    // test body from running.
    void SetUp() override {
        w_.resize(960, 344);
        w_.show();
        QApplication::setActiveWindow(&w_);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w_));
    }
    template <typename W>
    W* find(const char* name) {
        // The lookup matches both name and type, so a widget of that name but another class also
        // gives null and a reported failure.
        W* widget = w_.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // GoogleTest builds a new fixture for each test, so focus, texts and recorded calls do not
    // carry over.
    RecordingFrame w_;
};

// A null pointer passes through qobject_cast as null, so having no focused widget counts as no
// input widget.
bool isInputWidget(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w);
}

TEST_F(ShownWindow, NoInputWidgetHasTheKeyboardAtStart) {
    QWidget* focus = QApplication::focusWidget();
    EXPECT_FALSE(isInputWidget(focus)) << (focus ? focus->metaObject()->className() : "none");
    // Types at whatever has the focus, or at the window when nothing has. Had an input field held
    // the focus, "abc" would show up in the encoding variable or in the entry checked below.
    QTest::keyClicks(focus ? focus : &w_, QStringLiteral("abc"));
    EXPECT_EQ(w_.sVarCsvEncoding->get(), QStringLiteral("字符编码"));
    EXPECT_TRUE(w_.entryOther->text().isEmpty());
}

TEST_F(ShownWindow, TheEncodingBoxKeepsTheTypedNameAsTyped) {
    auto* box = find<QComboBox>("cboxCsvEncoding");
    // An editable QComboBox gets an inline completer by default. With it, typing "gb" could be
    // filled up to "gbk" and "utf-8-" to "utf-8-sig", so the variable would hold a name nobody
    // typed.
    EXPECT_EQ(box->completer(), nullptr);
    box->lineEdit()->setFocus();
    for (const QString& typed : {QStringLiteral("gb"), QStringLiteral("utf"),
                                 QStringLiteral("utf-8-"), QStringLiteral("big5")}) {
        // Clears the previous name through key events, so each round types into an empty box.
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(box->lineEdit(), typed);
        EXPECT_EQ(w_.sVarCsvEncoding->get(), typed);
        EXPECT_EQ(box->currentText(), typed);
    }
}

TEST_F(ShownWindow, TabReachesTheClickableLabelsAndSpaceOrEnterActivatesThem) {
    auto* explain = find<QLabel>("labExplain");
    auto* src = find<FolderLabel>("lblSrcFolder");
    auto* save = find<FolderLabel>("lblSaveFolder");
    // The first Tab goes to the window itself; each later one goes to the label that has just been
    // shown to hold the focus. This fixes the order: explanation, source folder, save folder.
    QTest::keyClick(&w_, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), explain);
    QTest::keyClick(explain, Qt::Key_Return);
    QTest::keyClick(explain, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), src);
    QTest::keyClick(src, Qt::Key_Space);
    QTest::keyClick(src, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), save);
    QTest::keyClick(save, Qt::Key_Return);
    // The keypad's Enter has its own key code, separate from Return, so it is tried as well.
    // Together they account for the two "lblSaveFolder:key" entries expected below.
    QTest::keyClick(save, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(save, Qt::Key_A);  // other keys choose nothing
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(w_.calls,
              (QStringList{QStringLiteral("labExplain:key"), QStringLiteral("lblSrcFolder:key"),
                           QStringLiteral("lblSaveFolder:key"), QStringLiteral("lblSaveFolder:key"),
                           QStringLiteral("lblSaveFolder:mouse")}));
    // The pointers have two different types, from which a bare braced list could not deduce one,
    // so the element type is spelled out.
    for (QLabel* label : std::initializer_list<QLabel*>{explain, src, save})
        EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
}

struct LongText {
    const char* what;
    // Object name of the label; it also selects the variable to set.
    const char* label;
    QString text;
    QString kept;  // what must stay visible
};

// ShownWindow already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LongTexts : public ShownWindow, public testing::WithParamInterface<LongText> {};

TEST_P(LongTexts, AreCutInTheMiddleKeepingTheNameWithTheWholeTextInTheTooltip) {
    const LongText& c = GetParam();
    // Any name other than the two folder labels falls through to the status line's variable, so a
    // row for a further label needs its own branch.
    StringVar* var =
        QString::fromLatin1(c.label) == QStringLiteral("lblSrcFolder")    ? w_.sVarLblSrcFolder
        : QString::fromLatin1(c.label) == QStringLiteral("lblSaveFolder") ? w_.sVarLblSaveFolder
                                                                          : w_.sVarLblShowFilePath;
    var->set(c.text);
    auto* label = find<ElidedLabel>(c.label);
    QString shown = label->displayedText();
    // Makes sure the text really is too long for the label at this window size; otherwise nothing
    // would be cut.
    EXPECT_NE(shown, c.text) << c.what;
    EXPECT_TRUE(shown.endsWith(c.kept)) << c.what << ": " << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    // With the kept ending and the ellipsis already checked, an unchanged start shows that the gap
    // lies inside the text and not at its front.
    EXPECT_TRUE(shown.startsWith(c.text.left(2))) << shown.toStdString();  // cut in the middle
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    EXPECT_EQ(label->toolTip(), c.text);
    EXPECT_EQ(label->text(), c.text);  // the label's own text stays whole
    // A short text is shown whole.
    var->set(QStringLiteral("/数据/输入"));
    EXPECT_EQ(label->displayedText(), QStringLiteral("/数据/输入"));
}

// Common start of the long paths. The status line's row repeats it three times, and the save
// folder's row ends with a backslash part, so both separators occur before a kept name.
const QString kDeep = QStringLiteral(
    "/home/office/共享文档/2026年度/财务报表/第四季度/各分公司/原始数据/已核对/最终版本/汇总");

INSTANTIATE_TEST_SUITE_P(
    Cases, LongTexts,
    testing::Values(LongText{"source folder", "lblSrcFolder", kDeep + QStringLiteral("/北京分公司"),
                             QStringLiteral("/北京分公司")},
                    LongText{"save folder", "lblSaveFolder", kDeep + QStringLiteral("\\输出文件夹"),
                             QStringLiteral("\\输出文件夹")},
                    LongText{"status line", "lblShowFilePath",
                             kDeep + kDeep + kDeep + QStringLiteral("/十二月销售明细.xlsx"),
                             QStringLiteral("/十二月销售明细.xlsx")}),
    NamedByWhat());

// 26 and 31 characters, plus equal shares of the spare width, whatever the paths shown.
TEST(FolderLabels, KeepTheirWidthsInCharactersAndShareTheRest) {
    // Each round builds a new window and sets the paths before showing it, so a width that
    // followed the text would already appear in the first layout.
    for (const QString& shown : {QString(), kDeep, kDeep + kDeep + kDeep}) {
        MyFrame w;
        w.sVarLblSrcFolder->set(shown);
        w.sVarLblSaveFolder->set(shown);
        w.resize(960, 344);
        w.show();
        QCoreApplication::processEvents();
        auto* src = w.findChild<FolderLabel*>(QStringLiteral("lblSrcFolder"));
        auto* save = w.findChild<FolderLabel*>(QStringLiteral("lblSaveFolder"));
        int character = src->fontMetrics().averageCharWidth();
        // The equal shares of spare width cancel out in the difference, leaving 31 - 26 = 5
        // average characters, give or take 2 pixels for rounding.
        EXPECT_NEAR(save->width() - src->width(), 5 * character, 2) << shown.size();
        EXPECT_GT(src->width(), 26 * character);
        // Long paths must not raise the window's minimum width and push it beyond the 960 it was
        // given.
        EXPECT_EQ(w.width(), 960);
    }
}

TEST_F(ShownWindow, TheStatusLineIsCentredInItsFrame) {
    auto* status = find<QWidget>("lblShowFilePath");
    auto* frame = find<QWidget>("frameShowFilePath");
    // The label's geometry is in its parent's coordinates and the frame's rect in its own, so the
    // two compare only while the label is a direct child of the frame.
    EXPECT_NEAR(status->geometry().center().y(), frame->rect().center().y(), 2);
}

}  // namespace
