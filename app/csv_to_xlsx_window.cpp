// The CSV-to-XLSX conversion as the window runs it: the panel's options are read on the GUI
// thread, once, before the first file; the core does the rest with a host bound to the window.

#include <QLineEdit>

#include <tuple>

#include "csv_to_xlsx.h"
#include "my_ui.h"
#include "window_host.h"

namespace {

tabulon::CsvToXlsxOptions readCsvToXlsxOptions(const MyUi& window) {
    tabulon::CsvToXlsxOptions options;
    std::tie(options.sourceFolder, options.saveFolder) = folderPaths(window);
    options.encoding = window.sVarCsvEncoding->get().toStdString();
    options.delimiterChoice = window.sVarColChar->get().toStdString();
    options.otherDelimiter = window.entryOther->text().toStdString();
    options.fixedSheetNameWanted = window.bVarOptShtName->get();
    options.fixedSheetName = window.entryOptShtName->text().toStdString();
    return options;
}

}  // namespace

void MyUi::on_cbtnOptShtName_click() { entryOptShtName->setEnabled(bVarOptShtName->get()); }

void MyUi::run_btnCsvToXlsx_click() {
    runWorker(*this, [this](WindowHost& host) {
        tabulon::CsvToXlsxOptions options =
            host.read([this] { return readCsvToXlsxOptions(*this); });
        tabulon::runCsvToXlsx(options, host);
    });
}
