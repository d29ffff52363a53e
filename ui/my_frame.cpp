/*
 * Builds the window in one pass from the constructor: five stacked frames first, then the contents
 * of each, top to bottom. Choices live in bound variables that the widgets follow, and clicks go
 * to the virtual on_... handlers through lambdas holding this. The builders connect the handlers
 * without calling them, so an override runs on a user's action, once the derived object is
 * complete. Qt's default Tab order is the order of creation, so moving a creation line can change
 * the keyboard order too.
 */
#include "my_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "bound_widgets.h"
#include "elided_label.h"
#include "folder_label.h"
#include "pack_layout.h"

// The public pointers are unset until the builders run. Each builder assigns those of its own
// panel, so skipping one would leave them indeterminate.
MyFrame::MyFrame() { createUI(); }

// Nothing to free by hand: widgets, layouts and variables hang below this window as Qt children
// and are deleted with it.
MyFrame::~MyFrame() = default;

// The event is nullptr when Space or Enter activated the label, so an override of these three has
// to test it before reading a position or button.
void MyFrame::on_labExplain_click(QMouseEvent*) {}
void MyFrame::on_lblSrcFolder_click(QMouseEvent*) {}
void MyFrame::on_lblSaveFolder_click(QMouseEvent*) {}
void MyFrame::on_btnXlsToXlsx_click() {}
void MyFrame::on_selSht_click() {}
void MyFrame::on_rbtnSelCell_click() {}
void MyFrame::on_btnXlsxToCsv_click() {}
void MyFrame::on_cbtnOptShtName_click() {}
void MyFrame::on_btnCsvToXlsx_click() {}

QString MyFrame::statusNotice() {
    return QStringLiteral("仅支持csv与xlsx格式文件.  本软件免费使用，欢迎自由分享给需要的朋友。");
}

void MyFrame::createUI() {
    auto* window = new PackLayout(this, PackLayout::Vertical);

    auto* headFrame = namedWidget<QFrame>(this, "headFrame");
    applyStyle(headFrame, Style::HeadFrame);
    headFrame->setLineWidth(1);
    window->add(headFrame, Pack{.fill = true});

    auto* frameSetup = namedWidget<QFrame>(this, "frameSetup");
    window->add(frameSetup, Pack{.fill = true, .pad = 4});
    auto* frameFunction1 = namedWidget<QFrame>(this, "frameFunction1");
    window->add(frameFunction1, Pack{.fill = true});
    auto* frameFunction2 = namedWidget<QFrame>(this, "frameFunction2");
    window->add(frameFunction2, Pack{.fill = true});
    auto* frameShowFilePath = namedWidget<QFrame>(this, "frameShowFilePath");
    window->add(frameShowFilePath, Pack{.fill = true, .expand = true});

    buildHeader(headFrame);
    buildSetupPanel(frameSetup);
    buildXlsxToCsvPanel(frameFunction1);
    buildCsvToXlsxPanel(frameFunction2);
    buildStatusLine(frameShowFilePath);

    // No input widget has the keyboard at start: the first keys typed must not land in the
    // encoding box. The window itself holds the focus; Tab moves on to the controls.
    setFocusPolicy(Qt::ClickFocus);
    // The window is not shown yet: Qt remembers this choice and applies it when the window becomes
    // active.
    setFocus(Qt::OtherFocusReason);
}

void MyFrame::buildHeader(QWidget* headFrame) {
    auto* grid = new QGridLayout(headFrame);
    grid->setContentsMargins(0, 0, 0, 0);
    // A local, unlike the other variables: the text is set once here, and the frame owns the
    // variable.
    auto* sVarLblExplain = new StringVar(headFrame);
    auto* labExplain = new BoundLabel(headFrame, sVarLblExplain,
                                      [this](QMouseEvent* e) { on_labExplain_click(e); });
    labExplain->setObjectName(QStringLiteral("labExplain"));
    sVarLblExplain->set(QStringLiteral("使用必读"));
    labExplain->setFrameStyle(QFrame::Box | QFrame::Sunken);  // grooved border
    setCharWidth(labExplain, 8);
    grid->addWidget(labExplain, 0, 1);
    grid->setColumnStretch(0, 1);  // the empty column on the left takes all spare width
}

void MyFrame::buildSetupPanel(QWidget* frameSetup) {
    auto* outer = new PackLayout(frameSetup, PackLayout::Vertical);
    auto* lblFrameSrcFolder = namedWidget<QGroupBox>(frameSetup, "lblFrameSrcFolder");
    lblFrameSrcFolder->setTitle(
        QStringLiteral("设置：(各项功能仅支持csv和xlsx格式文件，如需[xls转xlsx]"
                       "则需要电脑装有微软office2010及以上版本或金山wps专业版，其他功能不需要!)"));
    outer->add(lblFrameSrcFolder, Pack{.fill = true, .padx = 4, .ipadx = 1, .ipady = 1});

    auto* inner = new PackLayout(lblFrameSrcFolder, PackLayout::Vertical);
    auto* frameSetup1 = groovedFrame(lblFrameSrcFolder, "frameSetup1");
    inner->add(frameSetup1, Pack{.fill = true, .padx = 6, .pad = 2, .ipady = 2});

    auto* row = new PackLayout(frameSetup1, PackLayout::Horizontal);
    sVarLblSrcFolder = new StringVar(this);
    // The number is the width the label asks for in characters, 26 here and 31 for the save
    // folder. It is the label's minimum too, so raising it can widen the whole window; spare width
    // in the row is shared on top of it.
    auto* lblSrcFolder = new FolderLabel(frameSetup1, sVarLblSrcFolder, 26,
                                         [this](QMouseEvent* e) { on_lblSrcFolder_click(e); });
    lblSrcFolder->setObjectName(QStringLiteral("lblSrcFolder"));
    row->add(lblSrcFolder, Pack{.fill = true, .expand = true, .padx = 2});

    sVarLblSaveFolder = new StringVar(this);
    auto* lblSaveFolder = new FolderLabel(frameSetup1, sVarLblSaveFolder, 31,
                                          [this](QMouseEvent* e) { on_lblSaveFolder_click(e); });
    lblSaveFolder->setObjectName(QStringLiteral("lblSaveFolder"));
    row->add(lblSaveFolder, Pack{.fill = true, .expand = true, .padx = 4});

    row->add(
        textLabel(frameSetup1, "lblBlank_Sel1", QStringLiteral("可选择或自定义csv文件字符编码:")),
        Pack{.padx = 1});

    sVarCsvEncoding = new StringVar(this);
    // The first entry is a caption meaning "character encoding", not an encoding, and it is the
    // starting value. Code reading sVarCsvEncoding can meet it, or any text typed into the box, as
    // well as the five names after it.
    optCsvEncodingTuple = {QStringLiteral("字符编码"), QStringLiteral("gbk"),
                           QStringLiteral("utf-8"),    QStringLiteral("utf-8-sig"),
                           QStringLiteral("gb2312"),   QStringLiteral("gb18030")};
    sVarCsvEncoding->set(optCsvEncodingTuple.first());
    auto* cboxCsvEncoding = makeEditableComboBox(frameSetup1, optCsvEncodingTuple, sVarCsvEncoding);
    cboxCsvEncoding->setObjectName(QStringLiteral("cboxCsvEncoding"));
    setCharWidth(cboxCsvEncoding, 8);
    row->add(cboxCsvEncoding, Pack{.padx = 2});

    auto* btnXlsToXlsx = button(frameSetup1, "btnXlsToXlsx", QStringLiteral("xls转xlsx"), 8);
    row->add(btnXlsToXlsx, Pack{.padx = 2});
    connect(btnXlsToXlsx, &QPushButton::clicked, this, [this] { on_btnXlsToXlsx_click(); });
}

void MyFrame::buildXlsxToCsvPanel(QWidget* frameFunction1) {
    auto* outer = new PackLayout(frameFunction1, PackLayout::Horizontal);
    auto* lblFrameFunction1 = namedWidget<QGroupBox>(frameFunction1, "lblFrameFunction1");
    lblFrameFunction1->setTitle(QStringLiteral("功能一、xlsx批量转csv"));
    // Both function panels use panelPack(), and their rows optionRowPack(), so a spacing change
    // made there keeps the two panels alike.
    outer->add(lblFrameFunction1, panelPack());
    auto* rows = new PackLayout(lblFrameFunction1, PackLayout::Vertical);

    // The sheet row.
    auto* frameXlsxToCsv1 = groovedFrame(lblFrameFunction1, "frameXlsxToCsv1");
    rows->add(frameXlsxToCsv1, optionRowPack());
    auto* sheetRow = new PackLayout(frameXlsxToCsv1, PackLayout::Horizontal);
    sheetRow->add(textLabel(frameXlsxToCsv1, "lblSelSheet", QStringLiteral("选择Sheet:")), Pack{});
    sVarSelSht = new StringVar(this);
    // The variable holds the caption of the chosen radio button, so this text has to equal the
    // first caption below letter for letter, or no button starts checked. A changed caption must
    // also be changed wherever sVarSelSht is compared.
    sVarSelSht->set(QStringLiteral("所有Sheet"));
    // One handler serves all three buttons and gets no argument: an override learns the choice
    // from sVarSelSht.
    auto selSht = [this] { on_selSht_click(); };
    sheetRow->add(
        radio(frameXlsxToCsv1, "rbtnAllSheets", QStringLiteral("所有Sheet"), sVarSelSht, selSht),
        Pack{});
    sheetRow->add(spacer(frameXlsxToCsv1, "lblBlank_SelSht1"), Pack{.padx = 7});
    sheetRow->add(
        radio(frameXlsxToCsv1, "rbtnShtNum", QStringLiteral("指定第N个Sheet"), sVarSelSht, selSht),
        Pack{});
    sboxShtNum = namedWidget<QSpinBox>(frameXlsxToCsv1, "sboxShtNum");
    // Sheets count from 1, so 0 cannot be entered. The range comes before the value because
    // setValue() clamps to the range in force.
    sboxShtNum->setRange(1, 9999);
    sboxShtNum->setSingleStep(1);
    setCharWidth(sboxShtNum, 4);
    sboxShtNum->setValue(1);
    // Matches the default, all sheets, which needs no number; entryShtName below starts disabled
    // likewise. The builders do not enable them again: that is left to an override of
    // on_selSht_click().
    sboxShtNum->setEnabled(false);
    sheetRow->add(sboxShtNum, Pack{});
    sheetRow->add(spacer(frameXlsxToCsv1, "lblBlank_SelSht2"), Pack{.padx = 7});
    sheetRow->add(
        radio(frameXlsxToCsv1, "rbtnShtName", QStringLiteral("指定名称Sheet"), sVarSelSht, selSht),
        Pack{});
    entryShtName = namedWidget<QLineEdit>(frameXlsxToCsv1, "entryShtName");
    entryShtName->setEnabled(false);
    sheetRow->add(entryShtName, Pack{.fill = true, .expand = true});
    bVarWithShtName = new BoolVar(this);
    auto* cbtnWithShtName = makeCheckButton(
        frameXlsxToCsv1, QStringLiteral("转换后csv文件名带Sheet名称"), bVarWithShtName);
    cbtnWithShtName->setObjectName(QStringLiteral("cbtnWithShtName"));
    // makeCheckButton() has already connected the box, so the tick arrives through changed(). No
    // command is passed: toggling the box only updates the variable.
    bVarWithShtName->set(true);
    sheetRow->add(cbtnWithShtName, Pack{.padx = 10});

    // The cell row.
    auto* frameXlsxToCsv2 = groovedFrame(lblFrameFunction1, "frameXlsxToCsv2");
    rows->add(frameXlsxToCsv2, optionRowPack());
    auto* cellRow = new PackLayout(frameXlsxToCsv2, PackLayout::Horizontal);
    sVarCellSel = new StringVar(this);
    // Again the exact caption of a button below. Used cells are the default, so entryCellRange
    // starts disabled, for an override of on_rbtnSelCell_click() to enable.
    sVarCellSel->set(QStringLiteral("所有已使用单元格"));
    auto selCell = [this] { on_rbtnSelCell_click(); };
    cellRow->add(radio(frameXlsxToCsv2, "rbtnUsedRange", QStringLiteral("所有已使用单元格"),
                       sVarCellSel, selCell),
                 Pack{});
    cellRow->add(spacer(frameXlsxToCsv2, "lblBlank_4"), Pack{.padx = 2});
    cellRow->add(radio(frameXlsxToCsv2, "rbtnCellsRange", QStringLiteral("单元格区域"), sVarCellSel,
                       selCell),
                 Pack{});
    entryCellRange = namedWidget<QLineEdit>(frameXlsxToCsv2, "entryCellRange");
    setCharWidth(entryCellRange, 12);
    entryCellRange->setEnabled(false);
    cellRow->add(entryCellRange, Pack{});
    // Shows the forms to type: a cell or block (B2, A1:D4), the used cells of columns or rows (C,
    // C:E, 2:8), and several areas separated by commas. The entry gets no validator here, so its
    // text has to be checked where it is read.
    cellRow->add(textLabel(frameXlsxToCsv2, "lblCellExplain",
                           QStringLiteral("写法如：B2、A1:D4  列行已用单元格：C、C:E、2:8  "
                                          "多个不连续区域用逗号分隔：E3,D7,F2:G5")),
                 Pack{.padx = 2});
    auto* btnXlsxToCsv = button(frameXlsxToCsv2, "btnXlsxToCsv", QStringLiteral("xlsx转csv"), 10);
    cellRow->addRight(btnXlsxToCsv, Pack{.padx = 2});
    connect(btnXlsxToCsv, &QPushButton::clicked, this, [this] { on_btnXlsxToCsv_click(); });
}

void MyFrame::buildCsvToXlsxPanel(QWidget* frameFunction2) {
    auto* outer = new PackLayout(frameFunction2, PackLayout::Horizontal);
    auto* lblFrameFunction2 = namedWidget<QGroupBox>(frameFunction2, "lblFrameFunction2");
    lblFrameFunction2->setTitle(QStringLiteral("功能二、csv批量转xlsx"));
    outer->add(lblFrameFunction2, panelPack());
    auto* rows = new PackLayout(lblFrameFunction2, PackLayout::Vertical);
    auto* frameCsvToXlsx1 = groovedFrame(lblFrameFunction2, "frameCsvToXlsx1");
    rows->add(frameCsvToXlsx1, optionRowPack());

    auto* row = new PackLayout(frameCsvToXlsx1, PackLayout::Horizontal);
    row->add(textLabel(frameCsvToXlsx1, "lblSelSheet", QStringLiteral("选择分列符号:")), Pack{});
    sVarColChar = new StringVar(this);
    // Holds a caption, not the separator itself: "制表符tab" stands for a tab and "英文分号;" for a
    // semicolon. A reader has to map the caption to its character, and for "其他" take the text of
    // entryOther.
    sVarColChar->set(QStringLiteral("英文逗号,"));
    // This group passes no command, so choosing a separator enables or disables nothing, and
    // entryOther accepts typing whichever button is checked.
    row->add(radio(frameCsvToXlsx1, "rbtnComma", QStringLiteral("英文逗号,"), sVarColChar), Pack{});
    row->add(spacer(frameCsvToXlsx1, "lblBlank_4"), Pack{.padx = 2});
    row->add(radio(frameCsvToXlsx1, "rbtnSemicolon", QStringLiteral("英文分号;"), sVarColChar),
             Pack{});
    row->add(spacer(frameCsvToXlsx1, "lblBlank_6"), Pack{.padx = 2});
    row->add(radio(frameCsvToXlsx1, "rbtnTab", QStringLiteral("制表符tab"), sVarColChar), Pack{});
    row->add(spacer(frameCsvToXlsx1, "lblBlank_6"), Pack{.padx = 2});
    row->add(radio(frameCsvToXlsx1, "rbtnSpace", QStringLiteral("空格"), sVarColChar), Pack{});
    row->add(spacer(frameCsvToXlsx1, "lblBlank_7"), Pack{.padx = 2});
    row->add(radio(frameCsvToXlsx1, "rbtnOther", QStringLiteral("其他"), sVarColChar), Pack{});
    entryOther = namedWidget<QLineEdit>(frameCsvToXlsx1, "entryOther");
    setCharWidth(entryOther, 12);
    row->add(entryOther, Pack{});
    bVarOptShtName = new BoolVar(this);
    // makeCheckButton() stores the new state before it runs the command, so an override can read
    // bVarOptShtName and enable entryOptShtName to match. The entry starts disabled.
    auto* cbtnOptShtName = makeCheckButton(frameCsvToXlsx1, QStringLiteral("统一Sheet名称:"),
                                           bVarOptShtName, [this] { on_cbtnOptShtName_click(); });
    cbtnOptShtName->setObjectName(QStringLiteral("cbtnOptShtName"));
    row->add(cbtnOptShtName, Pack{.padx = 10});
    entryOptShtName = namedWidget<QLineEdit>(frameCsvToXlsx1, "entryOptShtName");
    setCharWidth(entryOptShtName, 12);
    entryOptShtName->setEnabled(false);
    row->add(entryOptShtName, Pack{.fill = true, .expand = true});
    auto* btnCsvToXlsx = button(frameCsvToXlsx1, "btnCsvToXlsx", QStringLiteral("csv转xlsx"), 10);
    row->addRight(btnCsvToXlsx, Pack{.padx = 2});
    connect(btnCsvToXlsx, &QPushButton::clicked, this, [this] { on_btnCsvToXlsx_click(); });
}

void MyFrame::buildStatusLine(QWidget* frameShowFilePath) {
    auto* layout = new PackLayout(frameShowFilePath, PackLayout::Vertical);
    sVarLblShowFilePath = new StringVar(this);
    auto* lblShowFilePath = new ElidedLabel(frameShowFilePath, sVarLblShowFilePath);
    lblShowFilePath->setObjectName(QStringLiteral("lblShowFilePath"));
    applyStyle(lblShowFilePath, Style::StatusLabel);
    // A long path must not widen the window: the label takes the width it is given.
    lblShowFilePath->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Centred in the height of its frame, which takes the window's spare height.
    layout->addStretch();
    layout->add(lblShowFilePath, Pack{.fill = true, .padx = 4, .pad = 2});
    layout->addStretch();
    // The label is already connected, so the notice takes the same path as a later status:
    // changed() reaches showText(), which sets the full text and tooltip, and painting shortens it
    // to the width.
    sVarLblShowFilePath->set(statusNotice());
}
