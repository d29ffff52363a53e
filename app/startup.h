#pragma once
// Start-up of the application module: from the launcher's path to a dressed main window.

#include <QString>

#include "tabulon_global.h"

class MyUi;

// Steps before the event loop, in their order: the installation folder from the program
// path, the support library, the settings, the window with its title, icon, geometry and
// folder labels. The QApplication must exist. Throws StartupError; on a failure no window
// is left behind.
TABULON_EXPORT MyUi* startUp(const QString& programPath);

// Shows the window and runs the event loop until the window has been destroyed. A window
// closed while a conversion runs ends the process there (endDuringRun). The QApplication must
// exist.
TABULON_EXPORT void runMainWindow(MyUi* window);

// The module's entry for the launcher: runs the whole program and returns when the main
// window has been destroyed. argv[0] is the launcher's own absolute path (UTF-8). Returns 0;
// on a failed start-up returns 1 with the cause (UTF-8) in `error`.
extern "C" TABULON_EXPORT int Tabulon_init(int argc, char** argv, char* error, int errorSize);
