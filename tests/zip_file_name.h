#pragma once
// The file name libzip takes: UTF-8 on every system (on Windows it widens it to UTF-16 itself),
// so a path with any letters opens the same file everywhere.

#include <filesystem>
#include <string>

inline std::string zip_file_name(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}
