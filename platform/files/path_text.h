#pragma once
// The one place where a path becomes text and text a path. Paths travel as
// std::filesystem::path; only the edges (the command line, the window, the settings file,
// messages and the log) hold them as text. Every text here is UTF-8, except the window's,
// which Qt holds as UTF-16.
//
// On Windows a path is UTF-16: UTF-8 text converts to it and back exactly for every valid
// text, and the window's UTF-16 text is copied unit for unit, unpaired surrogates included.
// On Linux a path is the bytes the file system holds, which are the UTF-8 text itself.

#include <filesystem>
#include <string>
#include <string_view>

namespace tabulon::files {

// UTF-8 text as a path. Throws std::filesystem::filesystem_error on Windows for text that
// is not UTF-8.
std::filesystem::path pathFromUtf8(std::string_view utf8);

// The UTF-8 text of a path. Throws std::filesystem::filesystem_error on Windows for a path
// that holds an unpaired surrogate, which no UTF-8 text can spell.
std::string utf8FromPath(const std::filesystem::path& path);

// The window's UTF-16 text as a path, and back.
std::filesystem::path pathFromUtf16(std::u16string_view utf16);
std::u16string utf16FromPath(const std::filesystem::path& path);

#ifdef _WIN32
// Windows' own wide texts (the command line, system and automation messages, automation
// arguments) as UTF-8 and back, as the system converts them: an unpaired surrogate or a byte
// that is no UTF-8 becomes U+FFFD.
std::string utf8FromWide(std::wstring_view wide);
std::wstring wideFromUtf8(std::string_view utf8);
#endif

}  // namespace tabulon::files
