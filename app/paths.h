#pragma once
// Path texts of the shell: the folder part of the launcher's path, joining, the native form.

#include <QString>

#include "tabulon_global.h"

// Everything before the last path separator; empty when there is none.
TABULON_EXPORT QString folderPart(const QString& path);

// `folder` joined with `name`; `name` alone when `folder` is empty.
TABULON_EXPORT QString joinPath(const QString& folder, const QString& name);

// The platform's native form of a chosen folder: separators made native, repeated ones
// collapsed, a trailing one dropped except after a root (C:\ or /). An empty path gives ".".
TABULON_EXPORT QString nativePath(const QString& path);
