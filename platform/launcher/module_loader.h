#pragma once
// What the launcher needs of the operating system: its own path, whether a window can be
// shown, and loading the application module.

#include <string>

namespace tabulon::launcher {

// The launcher's own absolute path, UTF-8.
std::string ownPath();

// Empty when a window can be opened; otherwise the reason it cannot.
std::string displayProblem();

// True when a window would be seen by someone: a display exists and Qt is not told to draw
// off screen (a message box there would wait for ever).
bool windowsAreSeen();

// The module's entry: see Tabulon_init.
using InitFunction = int (*)(int argc, char** argv, char* error, int errorSize);

// Loads the module at `path` (UTF-8) and returns its entry; throws std::runtime_error naming
// the path and the loader's cause.
InitFunction loadModule(const std::string& path, const char* entryName);

// The application module's file name.
const char* moduleFileName();

}  // namespace tabulon::launcher
