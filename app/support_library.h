#pragma once
// The support library with the settings writer, loaded at run time by its full path.

#include <QString>

#include "globals.h"
#include "tabulon_global.h"

// The support library's file name on this platform.
TABULON_EXPORT QString supportLibraryName();

// Loads the support library from `folder` (the working directory when empty) and returns its
// settings writer. Throws StartupError naming the path and the loader's cause.
IniSetValueToFile loadSupportLibrary(const QString& folder);
