#pragma once
// UTF-8 text and file-system paths, both ways, for the LibreOffice backend's files: the
// backend's calls carry paths as UTF-8 text.

#include <filesystem>
#include <string>

namespace tabulon::automation {

inline std::filesystem::path toPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string toText(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace tabulon::automation
