#pragma once
// MyUi: the main window's controller. MyFrame builds the window; MyUi fills its handler
// slots: the folder choosers, the notes box, the conversion buttons with the busy flag, the
// option handlers and the three conversion workers.

#include <QString>

#include "my_frame.h"
#include "tabulon_global.h"

class QCloseEvent;

class TABULON_EXPORT MyUi : public MyFrame {
    Q_OBJECT
  public:
    MyUi();

    void on_labExplain_click(QMouseEvent* event) override;
    void on_lblSrcFolder_click(QMouseEvent* event) override;
    void on_lblSaveFolder_click(QMouseEvent* event) override;
    void on_btnXlsToXlsx_click() override;
    void run_btnXlsToXlsx_click();
    void on_selSht_click() override;
    void on_rbtnSelCell_click() override;
    void on_btnXlsxToCsv_click() override;
    void run_btnXlsxToCsv_click();
    void on_cbtnOptShtName_click() override;
    void on_btnCsvToXlsx_click() override;
    void run_btnCsvToXlsx_click();

    // The close request: asks first while a conversion runs; destroys the window otherwise.
    void on_closing();

    // The text of the notes box.
    static QString notesText();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void chooseFolder(const char* key, StringVar* label, const QString& labelName);
    void startWorker(void (MyUi::*worker)());
};
