#pragma once
// Opening an input file for reading. A FIFO, a device or a socket under a workbook's or the
// settings file's name would block a plain open (a FIFO waits for a writer) or a read (a
// terminal waits for input); such a file is refused at once instead, as unreadable.

#include <cstdio>
#include <filesystem>
#include <string>

namespace tabulon::files {

// The text of the cause when the path names no regular file.
inline constexpr const char* kNotARegularFile =
    "not a regular file (a FIFO, device, socket or folder)";

// Opens an existing regular file for binary reading by its native path (wide on Windows),
// never blocking. Returns nullptr and sets `cause` (the system's message, or kNotARegularFile)
// when it cannot.
std::FILE* openRegularFileForReading(const std::filesystem::path& path, std::string& cause);

}  // namespace tabulon::files
