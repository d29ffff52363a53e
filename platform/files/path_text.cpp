/*
 * Converts paths to and from UTF-8 and UTF-16 text through std::filesystem, and on Windows also
 * converts plain wide text through the system's own calls. Where wchar_t is a UTF-16 unit, the
 * units are copied without being interpreted.
 */
#include "path_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tabulon::files {

std::filesystem::path pathFromUtf8(std::string_view utf8) {
    // The char8_t string marks the text as UTF-8; a plain char string would be read in the
    // system's narrow encoding on Windows.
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

std::string utf8FromWide(std::wstring_view wide) {
    // The system call reports a length of 0 as an error, so empty text is answered here.
    if (wide.empty()) return {};
    const int length = static_cast<int>(wide.size());
    // This first call only measures. As the length is given explicitly, no terminating null is
    // counted and the result has exactly size bytes.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), size, nullptr, nullptr);
    return text;
}

std::wstring wideFromUtf8(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int length = static_cast<int>(utf8.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    // A failed measurement gives 0 and so an empty result.
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), size);
    return wide;
}
#else
std::filesystem::path pathFromUtf16(std::u16string_view utf16) {
    return std::filesystem::path(std::u16string(utf16));
}

std::u16string utf16FromPath(const std::filesystem::path& path) { return path.u16string(); }
#endif

}  // namespace tabulon::files
