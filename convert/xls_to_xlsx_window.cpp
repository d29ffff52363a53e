// The XLS-to-XLSX conversion as the window runs it.

#include "my_ui.h"
#include "run_common.h"
#include "window_host.h"

void MyUi::run_btnXlsToXlsx_click() {
    runWorker(*this, [](WindowHost& host) {
        auto [source, save] = host.folders();
        if (!tabulon::checkFolders(source, save, host)) return;
    });
}
