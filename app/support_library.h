#pragma once
// The support library with the settings writer, loaded at run time by its full path.

#include <QString>

#include "globals.h"

// The support library's file name on this platform.
QString supportLibraryName();

// Loads the support library from `folder` (the working directory when empty) and returns its
// settings writer. Throws StartupError naming the path and the loader's cause.
IniSetValueToFile loadSupportLibrary(const QString& folder);
