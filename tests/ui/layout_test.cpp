/*
 * Checks the main window's widgets, found by object name, and the variables bound to them. The
 * first tests read a freshly built window for its default state, captions and styles, and one
 * resizes it to see which widgets take the extra width. The click tests use a subclass that
 * overrides the handlers and logs each call, so they can compare both which handlers ran and what
 * the variables held at that moment. The last test drives the binding from both ends, from widget
 * to variable and from variable to widget. Object names and captions are therefore part of what
 * these tests hold fixed.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "my_frame.h"

namespace {

// Gives the first child with this name and type, so names shared by several widgets are looked up
// with findChildren instead. A miss is reported but does not end the test.
template <typename W>
W* find(QWidget& window, const char* name) {
    W* widget = window.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Records which slot ran and what the bound variables held when it did.
class RecordingFrame : public MyFrame {
  public:
    void on_labExplain_click(QMouseEvent*) override { calls << QStringLiteral("labExplain"); }
    void on_lblSrcFolder_click(QMouseEvent*) override { calls << QStringLiteral("lblSrcFolder"); }
    void on_lblSaveFolder_click(QMouseEvent*) override { calls << QStringLiteral("lblSaveFolder"); }
    void on_btnXlsToXlsx_click() override { calls << QStringLiteral("btnXlsToXlsx"); }
    void on_btnXlsxToCsv_click() override { calls << QStringLiteral("btnXlsxToCsv"); }
    void on_btnCsvToXlsx_click() override { calls << QStringLiteral("btnCsvToXlsx"); }
    // Reads the variable inside the handler, so the log shows its value at the time of the call.
    // If the variable were written only afterwards, the entry would carry the previous caption.
    void on_selSht_click() override { calls << QStringLiteral("selSht:") + sVarSelSht->get(); }
    void on_rbtnSelCell_click() override {
        calls << QStringLiteral("selCell:") + sVarCellSel->get();
    }
    void on_cbtnOptShtName_click() override {
        // The bool is formatted as a number: a box just ticked gives "optShtName:1".
        calls << QStringLiteral("optShtName:%1").arg(bVarOptShtName->get());
    }
    QStringList calls;
};

// The window is never shown, so all that is checked here comes from construction alone.
TEST(Layout, StartsWithEveryDefaultTextAndState) {
    MyFrame w;
    EXPECT_EQ(w.sVarCsvEncoding->get(), QStringLiteral("字符编码"));
    // The prompt text is itself the first option, and also the initial value of the variable and
    // the box.
    EXPECT_EQ(w.optCsvEncodingTuple,
              (QStringList{QStringLiteral("字符编码"), QStringLiteral("gbk"),
                           QStringLiteral("utf-8"), QStringLiteral("utf-8-sig"),
                           QStringLiteral("gb2312"), QStringLiteral("gb18030")}));
    auto* combo = find<QComboBox>(w, "cboxCsvEncoding");
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(combo->currentText(), QStringLiteral("字符编码"));
    EXPECT_EQ(w.sVarSelSht->get(), QStringLiteral("所有Sheet"));
    EXPECT_TRUE(find<QRadioButton>(w, "rbtnAllSheets")->isChecked());
    EXPECT_EQ(w.sboxShtNum->value(), 1);
    EXPECT_EQ(w.sboxShtNum->minimum(), 1);
    EXPECT_EQ(w.sboxShtNum->maximum(), 9999);
    EXPECT_EQ(w.sboxShtNum->singleStep(), 1);
    // Both sheet fields start disabled because "all sheets" is selected; the cell range field
    // below is likewise disabled under "all used cells".
    EXPECT_FALSE(w.sboxShtNum->isEnabled());
    EXPECT_FALSE(w.entryShtName->isEnabled());
    EXPECT_EQ(w.sVarCellSel->get(), QStringLiteral("所有已使用单元格"));
    EXPECT_TRUE(find<QRadioButton>(w, "rbtnUsedRange")->isChecked());
    EXPECT_FALSE(w.entryCellRange->isEnabled());
    EXPECT_EQ(w.sVarColChar->get(), QStringLiteral("英文逗号,"));
    EXPECT_TRUE(find<QRadioButton>(w, "rbtnComma")->isChecked());
    EXPECT_TRUE(w.bVarWithShtName->get());
    EXPECT_TRUE(find<QCheckBox>(w, "cbtnWithShtName")->isChecked());
    EXPECT_FALSE(w.bVarOptShtName->get());
    EXPECT_FALSE(find<QCheckBox>(w, "cbtnOptShtName")->isChecked());
    EXPECT_FALSE(w.entryOptShtName->isEnabled());
    // Unlike the fields above, this one is enabled although its radio button is not the selected
    // one.
    EXPECT_TRUE(w.entryOther->isEnabled());
    EXPECT_TRUE(w.entryOther->text().isEmpty());
    EXPECT_TRUE(w.sVarLblSrcFolder->get().isEmpty());
    EXPECT_TRUE(w.sVarLblSaveFolder->get().isEmpty());
    EXPECT_EQ(find<QLabel>(w, "labExplain")->text(), QStringLiteral("使用必读"));
    QString notice = w.sVarLblShowFilePath->get();
    EXPECT_TRUE(notice.startsWith(QStringLiteral("仅支持csv与xlsx格式文件.  ")))
        << notice.toStdString();
    // Only the opening of the notice is fixed; some text must follow it, whatever it says.
    EXPECT_GT(notice.size(), QStringLiteral("仅支持csv与xlsx格式文件.  ").size());
    EXPECT_EQ(find<QLabel>(w, "lblShowFilePath")->text(), notice);
}

TEST(Layout, ShowsEveryCaptionAndTitle) {
    MyFrame w;
    struct Text {
        const char* name;
        QString text;
    };
    // The list mixes push buttons, radio buttons and check boxes, hence the lookup by their common
    // base QAbstractButton. The radio captions are also the values their variables store, so
    // changing one affects the click tests below as well.
    const Text buttons[] = {
        {"btnXlsToXlsx", QStringLiteral("xls转xlsx")},
        {"btnXlsxToCsv", QStringLiteral("xlsx转csv")},
        {"btnCsvToXlsx", QStringLiteral("csv转xlsx")},
        {"rbtnAllSheets", QStringLiteral("所有Sheet")},
        {"rbtnShtNum", QStringLiteral("指定第N个Sheet")},
        {"rbtnShtName", QStringLiteral("指定名称Sheet")},
        {"rbtnUsedRange", QStringLiteral("所有已使用单元格")},
        {"rbtnCellsRange", QStringLiteral("单元格区域")},
        {"rbtnComma", QStringLiteral("英文逗号,")},
        {"rbtnSemicolon", QStringLiteral("英文分号;")},
        {"rbtnTab", QStringLiteral("制表符tab")},
        {"rbtnSpace", QStringLiteral("空格")},
        {"rbtnOther", QStringLiteral("其他")},
        {"cbtnWithShtName", QStringLiteral("转换后csv文件名带Sheet名称")},
        {"cbtnOptShtName", QStringLiteral("统一Sheet名称:")},
    };
    for (const auto& b : buttons)
        EXPECT_EQ(find<QAbstractButton>(w, b.name)->text(), b.text) << b.name;
    const Text labels[] = {
        {"lblBlank_Sel1", QStringLiteral("可选择或自定义csv文件字符编码:")},
        {"lblCellExplain", QStringLiteral("写法如：B2、A1:D4  列行已用单元格：C、C:E、2:8  "
                                          "多个不连续区域用逗号分隔：E3,D7,F2:G5")},
    };
    for (const auto& l : labels) EXPECT_EQ(find<QLabel>(w, l.name)->text(), l.text) << l.name;
    QStringList rowCaptions;
    // Two row captions share one object name, so all matches are collected; the expected list
    // fixes both their number and their order.
    for (QLabel* l : w.findChildren<QLabel*>(QStringLiteral("lblSelSheet")))
        rowCaptions << l->text();
    EXPECT_EQ(rowCaptions,
              (QStringList{QStringLiteral("选择Sheet:"), QStringLiteral("选择分列符号:")}));
    EXPECT_EQ(
        find<QGroupBox>(w, "lblFrameSrcFolder")->title(),
        QStringLiteral("设置：(各项功能仅支持csv和xlsx格式文件，如需[xls转xlsx]"
                       "则需要电脑装有微软office2010及以上版本或金山wps专业版，其他功能不需要!)"));
    EXPECT_EQ(find<QGroupBox>(w, "lblFrameFunction1")->title(),
              QStringLiteral("功能一、xlsx批量转csv"));
    EXPECT_EQ(find<QGroupBox>(w, "lblFrameFunction2")->title(),
              QStringLiteral("功能二、csv批量转xlsx"));
    // These labels are empty and take no width. A name may belong to more than one of them, so
    // every match is checked.
    for (const char* spacerName :
         {"lblBlank_SelSht1", "lblBlank_SelSht2", "lblBlank_4", "lblBlank_6", "lblBlank_7"})
        for (QLabel* s : w.findChildren<QLabel*>(QString::fromLatin1(spacerName))) {
            EXPECT_TRUE(s->text().isEmpty());
            EXPECT_EQ(s->width(), 0);
        }
}

TEST(Layout, NamedStylesColourTheHeaderAndTheStatusLine) {
    MyFrame w;
    auto* head = find<QWidget>(w, "headFrame");
    EXPECT_EQ(head->property("styleName").toString(), QStringLiteral("HeadF.TFrame"));
    // A plain child widget does not paint its palette's window colour unless it fills its
    // background, so the colour checked next would otherwise stay invisible.
    EXPECT_TRUE(head->autoFillBackground());
    EXPECT_EQ(head->palette().color(QPalette::Window), QColor(QStringLiteral("lightgray")));
    auto* status = find<QLabel>(w, "lblShowFilePath");
    EXPECT_EQ(status->property("styleName").toString(), QStringLiteral("BW.TLabel"));
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(QStringLiteral("red")));
    EXPECT_EQ(status->font().pointSize(), 11);
    // QFont::family returns the family that was asked for, not the one the system substitutes, so
    // this holds even where Helvetica is not installed.
    EXPECT_EQ(status->font().family(), QStringLiteral("Helvetica"));
}

TEST(Layout, ExtraWidthGoesToTheFolderLabelsAndTheTwoNameEntries) {
    MyFrame w;
    w.resize(960, 344);
    w.show();
    // Lets the pending layout work finish before widths are read; the same is needed after the
    // resize.
    QCoreApplication::processEvents();
    // The positions in this list matter to the checks below: 0 and 1 are the folder labels, 2 and
    // 3 the name entries, 4 the cell range entry and 5 the encoding box.
    auto widths = [&] {
        return std::vector<int>{find<QWidget>(w, "lblSrcFolder")->width(),
                                find<QWidget>(w, "lblSaveFolder")->width(),
                                w.entryShtName->width(),
                                w.entryOptShtName->width(),
                                w.entryCellRange->width(),
                                find<QWidget>(w, "cboxCsvEncoding")->width()};
    };
    std::vector<int> before = widths();
    w.resize(1360, 500);
    QCoreApplication::processEvents();
    std::vector<int> after = widths();
    // The window grows by 1360 - 960 = 400 pixels. Two labels sharing that equally can gain at
    // most 200 each, so more than 100 shows that both take a real part.
    EXPECT_GT(after[0], before[0] + 100);
    EXPECT_GT(after[1], before[1] + 100);
    EXPECT_NEAR(after[0] - before[0], after[1] - before[1], 2);  // shared
    // Each name entry takes the whole 400 in its own row, while the cell range entry and the
    // encoding box keep their widths exactly.
    EXPECT_EQ(after[2] - before[2], 400);
    EXPECT_EQ(after[3] - before[3], 400);
    EXPECT_EQ(after[4], before[4]);
    EXPECT_EQ(after[5], before[5]);
    for (const char* name : {"btnXlsxToCsv", "btnCsvToXlsx"}) {
        QWidget* b = find<QWidget>(w, name);
        QWidget* row = b->parentWidget();
        // Both edges are in the row's coordinates, as the row is the button's parent. The button
        // should end 4 pixels inside the contents: with a right edge of 1000, anything from 993 to
        // 999 passes.
        EXPECT_NEAR(b->geometry().right(), row->contentsRect().right() - 2 - 2, 3) << name;
    }
    EXPECT_GT(find<QWidget>(w, "frameShowFilePath")->height(), 100);
}

// The default button of each group comes last in its part of the table, so every click in the loop
// changes the selection. Starting with "all sheets" would click a button that is already on.
TEST(Layout, RadioButtonsStoreTheirCaptionBeforeTheirHandlerRuns) {
    RecordingFrame w;
    w.show();
    const struct {
        const char* button;
        QString call;
    } cases[] = {
        {"rbtnShtNum", QStringLiteral("selSht:指定第N个Sheet")},
        {"rbtnShtName", QStringLiteral("selSht:指定名称Sheet")},
        {"rbtnAllSheets", QStringLiteral("selSht:所有Sheet")},
        {"rbtnCellsRange", QStringLiteral("selCell:单元格区域")},
        {"rbtnUsedRange", QStringLiteral("selCell:所有已使用单元格")},
    };
    for (const auto& c : cases) {
        // Emptied before each click, so the comparison below demands exactly one handler call,
        // carrying the new caption.
        w.calls.clear();
        QTest::mouseClick(find<QRadioButton>(w, c.button), Qt::LeftButton);
        EXPECT_EQ(w.calls, QStringList{c.call}) << c.button;
        EXPECT_TRUE(find<QRadioButton>(w, c.button)->isChecked());
    }
    // Selecting the same button again keeps it checked.
    QTest::mouseClick(find<QRadioButton>(w, "rbtnUsedRange"), Qt::LeftButton);
    EXPECT_TRUE(find<QRadioButton>(w, "rbtnUsedRange")->isChecked());
    EXPECT_FALSE(find<QRadioButton>(w, "rbtnCellsRange")->isChecked());
}

// Clicks through the delimiters, ending with the comma, which is selected at the start, so here
// too each click is a real change.
TEST(Layout, DelimiterButtonsOnlyChangeTheirVariable) {
    RecordingFrame w;
    w.show();
    const struct {
        const char* button;
        QString value;
    } cases[] = {{"rbtnSemicolon", QStringLiteral("英文分号;")},
                 {"rbtnTab", QStringLiteral("制表符tab")},
                 {"rbtnSpace", QStringLiteral("空格")},
                 {"rbtnOther", QStringLiteral("其他")},
                 {"rbtnComma", QStringLiteral("英文逗号,")}};
    for (const auto& c : cases) {
        QTest::mouseClick(find<QRadioButton>(w, c.button), Qt::LeftButton);
        EXPECT_EQ(w.sVarColChar->get(), c.value);
        // Checks the whole group after each click: the clicked button is on and the other four are
        // off. The names are compared as std::string because comparing the char pointers would
        // compare addresses.
        for (const char* other :
             {"rbtnComma", "rbtnSemicolon", "rbtnTab", "rbtnSpace", "rbtnOther"})
            EXPECT_EQ(find<QRadioButton>(w, other)->isChecked(), std::string(other) == c.button);
    }
    // None of the overridden handlers may run for a delimiter, and the entry for another delimiter
    // stays enabled even with the comma selected.
    EXPECT_TRUE(w.calls.isEmpty());
    EXPECT_TRUE(w.entryOther->isEnabled());
}

// The controls are set up by the base class, yet a click must end in the subclass's override, so
// the connections have to go through the virtual functions.
TEST(Layout, EveryControlReachesTheMostDerivedOverride) {
    RecordingFrame w;
    w.show();
    for (const char* label : {"labExplain", "lblSrcFolder", "lblSaveFolder"}) {
        QTest::mouseClick(find<QWidget>(w, label), Qt::LeftButton);
        // Each label gets a left and a right click but appears only once in the expected calls,
        // which shows that the right click is ignored.
        QTest::mouseClick(find<QWidget>(w, label), Qt::RightButton);  // not a left press
    }
    for (const char* button : {"btnXlsToXlsx", "btnXlsxToCsv", "btnCsvToXlsx"})
        QTest::mouseClick(find<QPushButton>(w, button), Qt::LeftButton);
    // The box starts unticked, so one click ticks it, and the logged 1 shows that its variable was
    // updated before the handler ran.
    QTest::mouseClick(find<QCheckBox>(w, "cbtnOptShtName"), Qt::LeftButton);
    EXPECT_EQ(w.calls, (QStringList{QStringLiteral("labExplain"), QStringLiteral("lblSrcFolder"),
                                    QStringLiteral("lblSaveFolder"), QStringLiteral("btnXlsToXlsx"),
                                    QStringLiteral("btnXlsxToCsv"), QStringLiteral("btnCsvToXlsx"),
                                    QStringLiteral("optShtName:1")}));
}

TEST(Layout, WidgetsFollowTheirVariablesBothWays) {
    MyFrame w;
    auto* combo = find<QComboBox>(w, "cboxCsvEncoding");
    // The trailing space is deliberate input: the variable must receive the text exactly as typed,
    // with no trimming.
    combo->setEditText(QStringLiteral("big5hkscs "));
    EXPECT_EQ(w.sVarCsvEncoding->get(), QStringLiteral("big5hkscs "));
    w.sVarLblSrcFolder->set(QStringLiteral("/数据/输入"));
    EXPECT_EQ(find<QLabel>(w, "lblSrcFolder")->text(), QStringLiteral("/数据/输入"));
    // Setting the variable to a caption selects the radio button with that caption and clears the
    // one selected before.
    w.sVarSelSht->set(QStringLiteral("指定名称Sheet"));
    EXPECT_TRUE(find<QRadioButton>(w, "rbtnShtName")->isChecked());
    EXPECT_FALSE(find<QRadioButton>(w, "rbtnAllSheets")->isChecked());
    w.bVarWithShtName->set(false);
    EXPECT_FALSE(find<QCheckBox>(w, "cbtnWithShtName")->isChecked());
    w.sboxShtNum->setEnabled(true);
    w.sboxShtNum->setValue(9999);
    // A step beyond either end leaves the value where it is: 9999 does not wrap round to 1, nor 1
    // to 9999.
    w.sboxShtNum->stepUp();
    EXPECT_EQ(w.sboxShtNum->value(), 9999);
    w.sboxShtNum->setValue(1);
    w.sboxShtNum->stepDown();
    EXPECT_EQ(w.sboxShtNum->value(), 1);
    w.sboxShtNum->stepUp();
    EXPECT_EQ(w.sboxShtNum->value(), 2);
}

}  // namespace
