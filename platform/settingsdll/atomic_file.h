#pragma once
// Replacing a whole file so that a crash or a full disk leaves either the old file or the new
// one, never a half-written one.

#include <filesystem>
#include <string>

namespace tabulon::settings {

// Writes `bytes` to a temporary file beside `path`, flushes it to the disk and renames it over
// `path`. Returns false (and leaves `path` as it was) on any failure.
bool replaceFileAtomically(const std::filesystem::path& path, const std::string& bytes);

}  // namespace tabulon::settings
