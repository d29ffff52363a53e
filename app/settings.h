#pragma once
// The settings file: GBK text of key=value lines in the installation folder, read once at
// start-up. An installed copy (marked by the file Tabulon.installed beside the program), and a
// copy whose settings file this user may not write or GBK cannot name, reads the user's own
// copy instead once it exists and writes every choice there: Tabulon/Tabulon.tvq in the user's
// configuration folder (~/.config on Linux, AppData\Local on Windows), made from the
// installation's file at the first choice. A choice that no GBK file can hold (a folder or a
// settings path outside GBK, a failed write) goes to the UTF-8 companion Tabulon-utf8.tvq in
// that folder, whose values, when not empty, win over the GBK file's. A value is found by a
// plain search for "key=" anywhere in the content (the first occurrence wins) and runs to the
// end of its line; nothing is trimmed.

#include <QByteArray>
#include <QString>

#include "tabulon_global.h"

// Reads the settings file into g_tvqFileContent, g_srcPath and g_savePath, and sets
// g_tvqFilePath to the file that choices are written to. Throws StartupError when the file
// read is missing, cannot be read or is not GBK text.
TABULON_EXPORT void init_fun();

// The user's own settings file, used when the installation's file is not writable.
TABULON_EXPORT QString userSettingsPath();

// The UTF-8 companion of the user's settings file.
TABULON_EXPORT QString settingsCompanionPath();

// Remembers a chosen folder under `key` (srcpath or savepath): in g_tvqFilePath through the
// support library, else in the companion. False when neither holds it.
TABULON_EXPORT bool saveFolderChoice(const char* key, const QString& folder);

// Before a choice is written to the user's own file: makes that file, with its folder, as a
// copy of the installation's file when it is missing. False when that fails.
TABULON_EXPORT bool prepareSettingsFile();

// The value of `name` in g_tvqFileContent, or the empty text.
TABULON_EXPORT QString get_tvq_value(const QString& name);

// The settings text of GBK bytes with CR LF and lone CR turned into LF.
TABULON_EXPORT QString decodeSettingsText(const QByteArray& bytes);

// The lookup over any content, as get_tvq_value does it.
TABULON_EXPORT QString lookupSettingsValue(const QString& content, const QString& name);
