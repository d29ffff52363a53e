// The support library's export: writes one key of the settings file.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "atomic_file.h"
#include "codec.h"
#include "ini_edit.h"
#include "path_text.h"

#if defined(_WIN32)
#define SETTINGS_EXPORT extern "C" __declspec(dllexport)
#else
#define SETTINGS_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Sets `key` to `value` in the settings file at `path`; all three are GBK, zero-terminated.
// Returns nonzero on success and 0 on failure; the file is never left half-written.
SETTINGS_EXPORT int Pell_IniSetValueToFile(const char* path, const char* key, const char* value) {
    if (path == nullptr || key == nullptr || value == nullptr || *key == '\0') return 0;
    try {
        std::string utf8Path = tabulon::text::decodeToUtf8(path, "gbk");
        const std::filesystem::path file = tabulon::files::pathFromUtf8(utf8Path);
        std::string content;
        if (std::filesystem::exists(file)) {
            std::ifstream in(file, std::ios::binary);
            if (!in) return 0;
            content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (in.bad()) return 0;
        }
        auto edited = tabulon::settings::setIniValue(content, key, value);
        if (!edited) return 0;
        return tabulon::settings::replaceFileAtomically(file, *edited) ? 1 : 0;
    } catch (const std::exception&) {
        return 0;
    }
}
