#pragma once
// Export/import marker of the application module.

#include <QtCore/qglobal.h>

#if defined(TABULON_BUILDING)
#define TABULON_EXPORT Q_DECL_EXPORT
#else
#define TABULON_EXPORT Q_DECL_IMPORT
#endif
