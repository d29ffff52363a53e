// The launcher: loads the application module from its own folder and runs it, passing its
// own absolute path as the first argument. A failed start is reported on stderr and, where
// a window can be shown, in a message box; the exit status is then 1.

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "module_loader.h"
#include "path_text.h"
#include "qt_translations.h"

using namespace tabulon::launcher;

namespace {

// The cause stays in English on stderr; the box tells the user in Chinese, with the cause
// (which names the file concerned) below.
int reportFailure(int argc, char** argv, const std::string& cause) {
    std::fprintf(stderr, "Tabulon: start-up failed: %s\n", cause.c_str());
    if (windowsAreSeen()) {
        QApplication app(argc, argv);
        const QString folder =
            QString::fromStdU16String(tabulon::files::utf16FromPath(ownPath().parent_path()));
        tabulon::translations::installQtChinese(folder);
        QMessageBox::critical(
            nullptr, QStringLiteral("Morvane 启动失败"),
            QStringLiteral(
                "程序无法启动：安装文件夹中的文件缺失或已损坏，请重新解压完整的程序。\n\n"
                "原因：") +
                QString::fromUtf8(cause.data(), static_cast<qsizetype>(cause.size())));
    }
    return 1;
}
}  // namespace

int main(int argc, char** argv) {
    std::string display = displayProblem();
    if (!display.empty()) return reportFailure(argc, argv, display);
    const std::filesystem::path self = ownPath();
    if (self.empty()) return reportFailure(argc, argv, "cannot find the program's own path");
    try {
        InitFunction init = loadModule(self.parent_path() / moduleFileName(), "Tabulon_init");
        // The module reads its first argument as the program's UTF-8 path.
        std::string selfText = tabulon::files::utf8FromPath(self);
        std::vector<char*> args(argv, argv + argc);
        if (args.empty()) args.push_back(nullptr);
        args[0] = selfText.data();
        args.push_back(nullptr);
        char error[4096] = {};
        int moduleArgc = static_cast<int>(args.size() - 1);
        if (init(moduleArgc, args.data(), error, static_cast<int>(sizeof error)) != 0)
            return reportFailure(argc, argv, error);
    } catch (const std::exception& e) {
        return reportFailure(argc, argv, e.what());
    }
    return 0;
}
