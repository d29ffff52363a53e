#pragma once

#include <cstdio>
#include <filesystem>

namespace tabulon::xlsx {

// Opens a file for binary reading by its native path (wide on Windows); nullptr on failure.
std::FILE* open_file_for_reading(const std::filesystem::path& path);

}  // namespace tabulon::xlsx
