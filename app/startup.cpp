#include "startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "end_during_run.h"
#include "globals.h"
#include "my_ui.h"
#include "paths.h"
#include "qt_translations.h"
#include "settings.h"
#include "startup_error.h"
#include "support_library.h"
#include "window_geometry.h"

namespace {

// Decodes the image once just to learn whether it can be read and why not, since constructing a
// QIcon reports no error.
QIcon loadIcon(const QString& path) {
    QImageReader reader(path);
    if (!QFileInfo::exists(path))
        throw StartupError(
            QStringLiteral("cannot load the window icon %1: no such file").arg(path));
    QImage image = reader.read();
    if (image.isNull())
        throw StartupError(
            QStringLiteral("cannot load the window icon %1: %2").arg(path, reader.errorString()));
    return QIcon(path);
}

// The LibreOffice helper that XLS to XLSX runs, where the build has one: a program of the
// installation like the modules, so a copy without it stops here, naming it, rather than have
// the conversion report LibreOffice as not installed.
void checkOfficeHelper() {
#ifdef TABULON_OFFICE_HELPER
    const QString helper = joinPath(g_CurFolderPath, QStringLiteral(TABULON_OFFICE_HELPER));
    const QFileInfo info(helper);
    if (!info.isFile() || !info.isExecutable())
        throw StartupError(
            QStringLiteral("cannot find the office helper %1: no such program").arg(helper));
#endif
}

}  // namespace

MyUi* startUp(const QString& programPath) {
    g_CurFolderPath = folderPart(programPath.trimmed());
    // Qt's standard buttons and the folder chooser in Chinese, before any box can show.
    tabulon::translations::installQtChinese(g_CurFolderPath);
    pellDLL = loadSupportLibrary(g_CurFolderPath);
    checkOfficeHelper();
    g_tvqFilePath.clear();
    g_tvqFileContent.clear();
    g_working = 0;
    init_fun();

    auto window = std::make_unique<MyUi>();
    window->setWindowTitle(WTITLE + VER);
    window->setWindowIcon(loadIcon(
        joinPath(joinPath(g_CurFolderPath, QStringLiteral("images")), QStringLiteral("tvq.ico"))));
    QSize screen = QGuiApplication::primaryScreen()->size();
    WindowGeometry geometry = windowGeometry(screen.width(), screen.height());
    window->resize(geometry.width, geometry.height);
    window->move(geometry.x, geometry.y);
    window->sVarLblSrcFolder->set(g_srcPath.isEmpty() ? QStringLiteral("点击选择文件所在文件夹")
                                                      : g_srcPath);
    window->sVarLblSaveFolder->set(g_savePath.isEmpty() ? QStringLiteral("点击选择转换后保存路径")
                                                        : g_savePath);
    root = window.release();
    return root;
}

void runMainWindow(MyUi* window) {
    // Destroying the main window ends the event loop.
    QObject::connect(window, &QObject::destroyed, qApp, &QCoreApplication::quit);
    window->show();
    QApplication::exec();
    root = nullptr;
    // A worker still running when the window was closed must not outlive the objects it
    // uses: end the process here, before anything is torn down under it.
    if (g_working != 0) endDuringRun();
}

extern "C" int Tabulon_init(int argc, char** argv, char* error, int errorSize) {
    QApplication app(argc, argv);
    try {
        runMainWindow(startUp(QString::fromUtf8(argc > 0 ? argv[0] : "")));
    } catch (const StartupError& e) {
        std::snprintf(error, static_cast<size_t>(errorSize), "%s", e.what());
        return 1;
    }
    return 0;
}
