#pragma once
// Export/import marker of the window-layout module.

#include <QtCore/qglobal.h>

#if defined(TABULONUI_BUILDING)
#define TABULONUI_EXPORT Q_DECL_EXPORT
#else
#define TABULONUI_EXPORT Q_DECL_IMPORT
#endif
