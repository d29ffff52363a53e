// The XLS-to-XLSX conversion as the window runs it.

#include "automation.h"
#include "my_ui.h"
#include "window_host.h"
#include "xls_to_xlsx.h"

void MyUi::run_btnXlsToXlsx_click() {
    runWorker(*this, [](WindowHost& host) {
        auto [source, save] = host.folders();
        auto application = tabulon::automation::makeSystemBackend();
        tabulon::runXlsToXlsx({source, save}, host, *application);
    });
}
