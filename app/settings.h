#pragma once
// The settings file: GBK text of key=value lines in the installation folder, read once at
// start-up. A value is found by a plain search for "key=" anywhere in the content (the first
// occurrence wins) and runs to the end of its line; nothing is trimmed.

#include <QByteArray>
#include <QString>

#include "tabulon_global.h"

// Reads the settings file into g_tvqFilePath, g_tvqFileContent, g_srcPath and g_savePath.
// Throws StartupError when it is missing, cannot be read or is not GBK text.
TABULON_EXPORT void init_fun();

// The value of `name` in g_tvqFileContent, or the empty text.
TABULON_EXPORT QString get_tvq_value(const QString& name);

// The settings text of GBK bytes with CR LF and lone CR turned into LF.
TABULON_EXPORT QString decodeSettingsText(const QByteArray& bytes);

// The lookup over any content, as get_tvq_value does it.
TABULON_EXPORT QString lookupSettingsValue(const QString& content, const QString& name);
