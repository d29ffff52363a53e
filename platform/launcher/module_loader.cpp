/*
 * Gives the launcher its system-dependent parts, with one set of bodies for Windows and one for
 * systems with dlopen and /proc. loadModule turns a path and an entry name into a callable
 * pointer, or throws when either step fails; the module's handle is not kept, so the module stays
 * loaded behind the pointer. windowsAreSeen joins the Qt platform test with the display test where
 * a display can be absent.
 */
#include "module_loader.h"

#include <cstdlib>
#include <stdexcept>

#include "path_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>
#endif

namespace tabulon::launcher {

// Qt told to draw off screen or nowhere, on any platform: a box there would wait for ever.
static bool drawsNowhere() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // rfind from position 0 tests the start only, so a platform name followed by options still
    // matches.
    return platform != nullptr && (std::string(platform).rfind("offscreen", 0) == 0 ||
                                   std::string(platform).rfind("minimal", 0) == 0);
}

#ifdef _WIN32
std::filesystem::path ownPath() {
    wchar_t buffer[32768];
    // n counts the characters without the final zero; a failure gives 0 and so an empty path.
    DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
    return std::filesystem::path(std::wstring(buffer, n));
}

std::string displayProblem() { return std::string(); }

bool windowsAreSeen() { return !drawsNowhere(); }

InitFunction loadModule(const std::filesystem::path& path, const char* entryName) {
    // With this flag the module's own dependencies are looked for in its folder, not the
    // launcher's; it needs an absolute path.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr)
        throw std::runtime_error("cannot load the application module " + files::utf8FromPath(path) +
                                 ": error " + std::to_string(GetLastError()));
    // FARPROC stands for any function type: go through the generic one to name the real one.
    auto entry = reinterpret_cast<InitFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, entryName)));
    if (entry == nullptr)
        throw std::runtime_error("the application module " + files::utf8FromPath(path) +
                                 " has no " + entryName);
    return entry;
}

const char* moduleFileName() { return "libTabulon.dll"; }
#else
std::filesystem::path ownPath() {
    char buffer[PATH_MAX];
    // readlink writes no final zero, so the text is built from the count n.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n <= 0 ? std::filesystem::path()
                  : std::filesystem::path(std::string(buffer, static_cast<size_t>(n)));
}

std::string displayProblem() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // An empty QT_QPA_PLATFORM counts as unset.
    if (platform != nullptr && *platform != '\0') return std::string();  // the caller chose one
    if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr)
        return std::string();
    return "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

// Both tests are needed: with "offscreen" chosen, displayProblem returns empty too.
bool windowsAreSeen() { return !drawsNowhere() && displayProblem().empty(); }

InitFunction loadModule(const std::filesystem::path& path, const char* entryName) {
    // RTLD_NOW makes an unresolved function fail here, where dlerror can name it, not at its first
    // call.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (module == nullptr)
        throw std::runtime_error("cannot load the application module " + files::utf8FromPath(path) +
                                 ": " + ::dlerror());
    auto entry = reinterpret_cast<InitFunction>(::dlsym(module, entryName));
    if (entry == nullptr)
        throw std::runtime_error("the application module " + files::utf8FromPath(path) +
                                 " has no " + entryName);
    return entry;
}

const char* moduleFileName() { return "libTabulon.so"; }
#endif

}  // namespace tabulon::launcher
