// The XLSX-to-CSV conversion as the window runs it, and its option handlers.

#include <tuple>

#include "my_ui.h"
#include "sheet_choice.h"
#include "window_host.h"
#include "xlsx_to_csv.h"

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

// The panel's options that a run reads once, at its start; called on the GUI thread.
tabulon::XlsxToCsvOptions readPanel(const MyUi& ui) {
    tabulon::XlsxToCsvOptions options;
    std::tie(options.sourceFolder, options.saveFolder) = folderPaths(ui);
    options.sheetName = utf8(ui.entryShtName->text());
    options.cellRangeText = utf8(ui.entryCellRange->text());
    options.withSheetTitle = ui.bVarWithShtName->get();
    options.encoding = utf8(ui.sVarCsvEncoding->get());
    options.cellSelection = utf8(ui.sVarCellSel->get()) == tabulon::kCellAreasText
                                ? tabulon::CellSelection::Areas
                                : tabulon::CellSelection::UsedCells;
    return options;
}

// The sheet-selection panel as it stands now; called on the GUI thread. Any other caption
// than the three keeps every worksheet, as "所有Sheet" does.
tabulon::SheetChoice readSheetChoice(const MyUi& ui) {
    tabulon::SheetChoice choice;
    choice.mode =
        tabulon::sheetModeFromText(utf8(ui.sVarSelSht->get())).value_or(tabulon::SheetMode::All);
    choice.numberText = utf8(ui.sboxShtNum->cleanText());
    return choice;
}

}  // namespace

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
    entryCellRange->setEnabled(sVarCellSel->get() == QStringLiteral("单元格区域"));
}

void MyUi::run_btnXlsxToCsv_click() {
    runWorker(*this, [this](WindowHost& host) {
        tabulon::XlsxToCsvOptions options = host.read([this] { return readPanel(*this); });
        // Read again before every workbook: a change on the panel applies from the next one.
        options.sheetChoice = [this, &host] {
            return host.read([this] { return readSheetChoice(*this); });
        };
        tabulon::runXlsxToCsv(options, host);
    });
}
