#include "my_ui.h"

#include <QCloseEvent>
#include <QFileInfo>

#include "dialogs.h"
#include "folder_label.h"
#include "globals.h"
#include "paths.h"
#include "pellkit.h"
#include "settings.h"

namespace {

const QString kMessageTitle = QStringLiteral("Message:");

}  // namespace

MyUi::MyUi() = default;

QString MyUi::notesText() {
    return QStringLiteral(
        "1. "
        "本软件无需安装，解压后运行即可，但请勿解压到需要管理员权限的系统文件夹，否则无法保存设置，"
        "无法正常升级。\n\n"
        "2. "
        "如有需管理员权限的设置，请使用“以管理员身份运行“(鼠标指向软件exe文件点击右键即可选择)"
        "，否则无法保存设置。\n\n"
        "3. 软件请在微软Windows7或以上系统运行，不支持xp系统。\n\n"
        "4. "
        "软件需要对电脑文件进行修改操作，如果360等软件询问是否允许，请选择总是运行，并勾选不再询问"
        "。");
}

void MyUi::on_labExplain_click(QMouseEvent*) {
    dialogs().information(this, QStringLiteral("必读："), notesText());
}

void MyUi::on_lblSrcFolder_click(QMouseEvent*) {
    chooseFolder("srcpath", sVarLblSrcFolder, QStringLiteral("lblSrcFolder"));
}

void MyUi::on_lblSaveFolder_click(QMouseEvent*) {
    chooseFolder("savepath", sVarLblSaveFolder, QStringLiteral("lblSaveFolder"));
}

void MyUi::chooseFolder(const char* key, StringVar* label, const QString& labelName) {
    // The chooser opens at the folder the label holds, when there is one.
    QString current = label->get();
    QString chosen = nativePath(
        dialogs().chooseDirectory(this, QFileInfo(current).isDir() ? current : QString()));
    if (chosen == QStringLiteral(".")) return;  // cancelled
    // A folder that no settings file holds is used in this run but not remembered, and the
    // label says so.
    bool saved = saveFolderChoice(key, chosen);
    label->set(chosen);
    findChild<FolderLabel*>(labelName)->setSaved(saved);
}

void MyUi::startWorker(void (MyUi::*worker)()) {
    int idle = 0;
    // Claimed here, on the GUI thread, so that a second press cannot start a second worker.
    if (!g_working.compare_exchange_strong(idle, 1)) {
        dialogs().information(this, kMessageTitle,
                              QStringLiteral("有处理任务未完成,如需强行停止,请重启软件!"));
        return;
    }
    try {
        tabulon::pellkit::create_thread([this, worker] { (this->*worker)(); });
    } catch (...) {
        g_working = 0;
        throw;
    }
}

void MyUi::on_btnXlsToXlsx_click() { startWorker(&MyUi::run_btnXlsToXlsx_click); }

void MyUi::on_btnXlsxToCsv_click() { startWorker(&MyUi::run_btnXlsxToCsv_click); }

void MyUi::on_btnCsvToXlsx_click() { startWorker(&MyUi::run_btnCsvToXlsx_click); }

void MyUi::on_closing() {
    if (g_working == 1 &&
        !dialogs().askOkCancel(this, kMessageTitle, QStringLiteral("修改工作正在进行,确定退出吗?")))
        return;
    deleteLater();
}

void MyUi::closeEvent(QCloseEvent* event) {
    // The close request is decided by on_closing, which destroys the window itself.
    event->ignore();
    on_closing();
}
