#pragma once
// The application module's constants and globals, shared by the shell and the converters.

#include <QString>
#include <atomic>

#include "tabulon_global.h"
#include "tabulon_version.h"

class MyUi;

inline const QString SOFTWARENAME = QStringLiteral("Tabulon");  // stem of the installation's files
inline const QString WTITLE = QStringLiteral("Morvane");        // display name
inline const QString VER = QStringLiteral(TABULON_VERSION);     // version text

// Writes one key of the settings file: (settings path, key, value), GBK, zero-terminated.
using IniSetValueToFile = int (*)(const char* path, const char* key, const char* value);

TABULON_EXPORT extern QString g_CurFolderPath;    // installation folder
TABULON_EXPORT extern IniSetValueToFile pellDLL;  // the support library's settings writer
TABULON_EXPORT extern QString g_tvqFilePath;      // settings file path
TABULON_EXPORT extern QString g_tvqFileContent;   // its content as read at start-up
TABULON_EXPORT extern QString g_srcPath;          // source folder remembered from the last run
TABULON_EXPORT extern QString g_savePath;         // save folder remembered from the last run
// 1 while a conversion runs. A conversion button sets it on the GUI thread before it starts
// the worker, so two quick presses cannot both start one; the worker clears it on every way out.
TABULON_EXPORT extern std::atomic<int> g_working;
TABULON_EXPORT extern MyUi* root;  // the one main window
