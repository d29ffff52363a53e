#pragma once
// Replacing a whole file so that a crash or a full disk leaves either the old file or the new
// one, never a half-written one; where the folder refuses new files, the file itself is
// rewritten in place.

#include <filesystem>
#include <string>

namespace tabulon::settings {

// Writes `bytes` to a temporary file beside `path`, flushes it to the disk and renames it over
// `path`. When the folder refuses to create the temporary file (no right to add files, as in
// a folder that needs administrator rights) but `path` itself may be written, `path` is
// truncated, written and flushed in place instead. Returns false on any failure; `path` is
// then as it was, except after a failed in-place write.
bool replaceFileAtomically(const std::filesystem::path& path, const std::string& bytes);

// What creating and writing a new file came to.
enum class NewFile { Written, Refused, Failed };
using NewFileWriter = NewFile (*)(const std::filesystem::path& path, const std::string& bytes);

// The creation of the temporary file, replaceable by tests that play a folder refusing new
// files (a folder's rights do not hold for root); nullptr restores the real one.
void setNewFileWriter(NewFileWriter writer);

}  // namespace tabulon::settings
