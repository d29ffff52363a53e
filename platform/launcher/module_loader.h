#pragma once
// What the launcher needs of the operating system: its own path, whether a window can be
// shown, and loading the application module.

#include <filesystem>
#include <string>

namespace tabulon::launcher {

// The launcher's own absolute path; empty when the system does not tell it.
std::filesystem::path ownPath();

// Empty when a window can be opened; otherwise the reason it cannot.
std::string displayProblem();

// True when a window would be seen by someone: a display exists and Qt is not told to draw
// off screen (a message box there would wait for ever).
bool windowsAreSeen();

// The module's entry: see Tabulon_init.
using InitFunction = int (*)(int argc, char** argv, char* error, int errorSize);

// Loads the module at `path` and returns its entry; throws std::runtime_error naming the path
// and the loader's cause.
InitFunction loadModule(const std::filesystem::path& path, const char* entryName);

// The application module's file name.
const char* moduleFileName();

}  // namespace tabulon::launcher
