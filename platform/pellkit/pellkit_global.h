#pragma once
// Export/import marker of the support module's public functions.

#if defined(_WIN32)
#if defined(PELLKIT_BUILDING)
#define PELLKIT_EXPORT __declspec(dllexport)
#else
#define PELLKIT_EXPORT __declspec(dllimport)
#endif
#else
#define PELLKIT_EXPORT __attribute__((visibility("default")))
#endif
