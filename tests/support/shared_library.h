#pragma once
// A shared library loaded at run time, for tests that call a library's exports by name.

#include <filesystem>
#include <string>

namespace tabulon::testdoubles {

class SharedLibrary {
  public:
    explicit SharedLibrary(const std::filesystem::path& file);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // Why loading or the last lookup failed, from the system.
    const std::string& error() const { return error_; }
    // The exported function of that name, cast to F; nullptr when there is none.
    template <typename F>
    F function(const char* name) {
        return reinterpret_cast<F>(symbol(name));
    }

  private:
    using Symbol = void (*)();
    Symbol symbol(const char* name);

    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace tabulon::testdoubles
