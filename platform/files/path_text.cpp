#include "path_text.h"

namespace tabulon::files {

std::filesystem::path pathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

#ifdef _WIN32
// wchar_t is one UTF-16 unit here: the window's text is the native path unit for unit.
std::filesystem::path pathFromUtf16(std::u16string_view utf16) {
    return std::filesystem::path(std::wstring(utf16.begin(), utf16.end()));
}

std::u16string utf16FromPath(const std::filesystem::path& path) {
    const std::wstring& native = path.native();
    return std::u16string(native.begin(), native.end());
}
#else
std::filesystem::path pathFromUtf16(std::u16string_view utf16) {
    return std::filesystem::path(std::u16string(utf16));
}

std::u16string utf16FromPath(const std::filesystem::path& path) { return path.u16string(); }
#endif

}  // namespace tabulon::files
