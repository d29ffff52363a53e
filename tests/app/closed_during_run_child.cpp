// The program as a user closes it during a run: the main window, off screen, with the close
// question answered 确定, converting SOURCE into SAVE from one of its buttons; once the run has
// the work to undo in progress (WHAT), the window is closed and the program ends as it would.
//     tabulon_test_closed_during_run_child BUTTON WHAT SOURCE SAVE
// WHAT is "temporaries" (two or more outputs in work at once under SAVE) or "office" (an office's
// private folder in the temporary folder). Exit status 97 when the run never got that far, 98
// when it ended before the window was closed; otherwise the program's own.

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "globals.h"
#include "my_ui.h"
#include "scripted_dialogs.h"
#include "startup.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNeverInWork = 97;
constexpr int kEndedBeforeTheClose = 98;
constexpr int kLongestWaitMs = 120000;

bool isTemporaryName(const fs::path& path) {
    const std::u8string name = path.filename().u8string();
    return name.starts_with(u8".~") && name.ends_with(u8".tabulon-part");
}

std::size_t temporariesUnder(const fs::path& folder) {
    std::size_t count = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator entry(folder, ec), end; !ec && entry != end;
         entry.increment(ec))
        if (isTemporaryName(entry->path())) ++count;
    return count;
}

bool officeFolderIn(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec))
        if (entry->path().filename().u8string().starts_with(u8"tabulon-office-")) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const QString button = QString::fromUtf8(argv[1]);
    const std::string what = argv[2];
    const fs::path save = argv[4];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedDialogs dialogs;
    dialogs.answer = true;
    g_working = 0;
    auto* window = new MyUi();
    window->sVarLblSrcFolder->set(QString::fromUtf8(argv[3]));
    window->sVarLblSaveFolder->set(QString::fromUtf8(argv[4]));

    QTimer watch;
    int waitedMs = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        waitedMs += watch.interval();
        const bool inWork = what == "temporaries" ? temporariesUnder(save) >= 2
                                                  : officeFolderIn(fs::temp_directory_path());
        if (g_working == 0 && waitedMs > 1000) std::exit(kEndedBeforeTheClose);
        if (waitedMs > kLongestWaitMs) std::exit(kNeverInWork);
        if (!inWork) return;
        watch.stop();
        window->close();
    });
    watch.start(5);
    QTimer::singleShot(0, window,
                       [window, button] { window->findChild<QPushButton*>(button)->click(); });
    runMainWindow(window);
    // Reached only when the run ended by itself.
    return kEndedBeforeTheClose;
}
