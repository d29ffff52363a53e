#include "shared_library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tabulon::testdoubles {

#ifdef _WIN32
SharedLibrary::SharedLibrary(const std::filesystem::path& file)
    : handle_(LoadLibraryW(file.c_str())) {
    if (!handle_) error_ = "LoadLibrary error " + std::to_string(GetLastError());
}

SharedLibrary::~SharedLibrary() {
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

SharedLibrary::Symbol SharedLibrary::symbol(const char* name) {
    // FARPROC stands for any function type: go through the generic one.
    auto found = reinterpret_cast<Symbol>(GetProcAddress(static_cast<HMODULE>(handle_), name));
    if (!found) error_ = "GetProcAddress error " + std::to_string(GetLastError());
    return found;
}
#else
SharedLibrary::SharedLibrary(const std::filesystem::path& file)
    : handle_(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) error_ = dlerror();
}

SharedLibrary::~SharedLibrary() {
    if (handle_) dlclose(handle_);
}

SharedLibrary::Symbol SharedLibrary::symbol(const char* name) {
    dlerror();
    // POSIX guarantees that a function's address survives the round trip through void*.
    auto found = reinterpret_cast<Symbol>(dlsym(handle_, name));
    if (!found) {
        const char* why = dlerror();
        error_ = why ? why : "no such symbol";
    }
    return found;
}
#endif

}  // namespace tabulon::testdoubles
