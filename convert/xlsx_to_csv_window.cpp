// The XLSX-to-CSV conversion as the window runs it, and its option handlers.

#include "my_ui.h"
#include "run_common.h"
#include "window_host.h"

// The stored caption decides which of the two entries is enabled, at most one at a time; a caption
// that matches none of the three leaves both as they were.
void MyUi::on_selSht_click() {
    QString mode = sVarSelSht->get();
    if (mode == QStringLiteral("所有Sheet")) {
        sboxShtNum->setEnabled(false);
        entryShtName->setEnabled(false);
    } else if (mode == QStringLiteral("指定第N个Sheet")) {
        sboxShtNum->setEnabled(true);
        entryShtName->setEnabled(false);
    } else if (mode == QStringLiteral("指定名称Sheet")) {
        sboxShtNum->setEnabled(false);
        entryShtName->setEnabled(true);
    }
}

void MyUi::on_rbtnSelCell_click() {
    // Comparing on each click also disables the entry again once another caption is stored.
    entryCellRange->setEnabled(sVarCellSel->get() == QStringLiteral("单元格区域"));
}

void MyUi::run_btnXlsxToCsv_click() {
    runWorker(*this, [](WindowHost& host) {
        auto [source, save] = host.folders();
        if (!tabulon::checkFolders(source, save, host)) return;
    });
}
