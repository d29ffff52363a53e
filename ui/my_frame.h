#pragma once
// MyFrame: the main window's layout. It builds every widget and bound variable with their
// defaults, the two named styles, and the handler slots that the application's window class
// overrides. It has no behaviour of its own.

#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>
#include <QWidget>

#include "tabulonui_global.h"
#include "variables.h"

class QMouseEvent;

class TABULONUI_EXPORT MyFrame : public QWidget {
    Q_OBJECT
  public:
    MyFrame();
    ~MyFrame() override;

    // Bound variables.
    StringVar* sVarLblSrcFolder;
    StringVar* sVarLblSaveFolder;
    StringVar* sVarCsvEncoding;
    StringVar* sVarSelSht;
    BoolVar* bVarWithShtName;
    StringVar* sVarCellSel;
    StringVar* sVarColChar;
    BoolVar* bVarOptShtName;
    StringVar* sVarLblShowFilePath;

    // Widgets the converters read and the option handlers enable or disable.
    QStringList optCsvEncodingTuple;
    QSpinBox* sboxShtNum;
    QLineEdit* entryShtName;
    QLineEdit* entryCellRange;
    QLineEdit* entryOther;
    QLineEdit* entryOptShtName;

    // Handler slots: empty here, overridden by the application's window class. The widgets
    // call them through virtual dispatch, so the most-derived override runs.
    virtual void on_labExplain_click(QMouseEvent* event);
    virtual void on_lblSrcFolder_click(QMouseEvent* event);
    virtual void on_lblSaveFolder_click(QMouseEvent* event);
    virtual void on_btnXlsToXlsx_click();
    virtual void on_selSht_click();
    virtual void on_rbtnSelCell_click();
    virtual void on_btnXlsxToCsv_click();
    virtual void on_cbtnOptShtName_click();
    virtual void on_btnCsvToXlsx_click();

    // The status line's text right after construction.
    static QString statusNotice();

  private:
    void createUI();
    void buildHeader(QWidget* headFrame);
    void buildSetupPanel(QWidget* frameSetup);
    void buildXlsxToCsvPanel(QWidget* frameFunction1);
    void buildCsvToXlsxPanel(QWidget* frameFunction2);
    void buildStatusLine(QWidget* frameShowFilePath);
};
