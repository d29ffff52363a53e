/*
 * Answers what the launcher asks of the operating system, with one set of bodies for Windows and
 * one for other platforms. main calls displayProblem first, then ownPath, and joins that folder
 * with moduleFileName to get the path for loadModule. windowsAreSeen decides only whether a
 * failure also gets a message box. Text stays UTF-8 in std::string and becomes wide only at the
 * Windows calls.
 */
#include "module_loader.h"

#include <cstdlib>
#include <stdexcept>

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
    // rfind from position 0 tests the beginning alone, so a value with options after the name,
    // such as "offscreen:x", matches too.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform != nullptr && (std::string(platform).rfind("offscreen", 0) == 0 ||
                                   std::string(platform).rfind("minimal", 0) == 0);
}

#ifdef _WIN32
static std::string toUtf8(const wchar_t* text) {
    // Length -1 counts the terminating null: "abc" gives size 4 and a string of 3, and the second
    // call writes the null over the string's own terminator.
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::string ownPath() {
    wchar_t buffer[32768];
    DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
    return n == 0 ? std::string() : toUtf8(buffer);
}

std::string displayProblem() { return std::string(); }

bool windowsAreSeen() { return !drawsNowhere(); }

InitFunction loadModule(const std::string& path, const char* entryName) {
    int size = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(size > 0 ? size - 1 : 0, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), size);
    // The altered search path looks for the module's own dependencies in the module's folder; it
    // needs an absolute path, which main builds from ownPath.
    HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr)
        throw std::runtime_error("cannot load the application module " + path + ": error " +
                                 std::to_string(GetLastError()));
    // FARPROC stands for any function type: go through the generic one to name the real one.
    auto entry = reinterpret_cast<InitFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, entryName)));
    if (entry == nullptr)
        throw std::runtime_error("the application module " + path + " has no " + entryName);
    // The module is never unloaded, so the returned pointer stays valid until the process ends.
    return entry;
}

const char* moduleFileName() { return "libTabulon.dll"; }
#else
std::string ownPath() {
    char buffer[PATH_MAX];
    // readlink writes no terminating null, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n <= 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

std::string displayProblem() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // An empty value counts as unset. With "offscreen" set and no display, start-up goes on, while
    // windowsAreSeen still says no.
    if (platform != nullptr && *platform != '\0') return std::string();  // the caller chose one
    if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr)
        return std::string();
    return "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

bool windowsAreSeen() { return !drawsNowhere() && displayProblem().empty(); }

InitFunction loadModule(const std::string& path, const char* entryName) {
    // RTLD_NOW resolves the module's function references here, so a missing one is reported as a
    // failed load and not in the middle of a run.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (module == nullptr)
        throw std::runtime_error("cannot load the application module " + path + ": " + ::dlerror());
    auto entry = reinterpret_cast<InitFunction>(::dlsym(module, entryName));
    if (entry == nullptr)
        throw std::runtime_error("the application module " + path + " has no " + entryName);
    return entry;
}

const char* moduleFileName() { return "libTabulon.so"; }
#endif

}  // namespace tabulon::launcher
