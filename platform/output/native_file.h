#pragma once
// The file operations of an output written under a temporary name: one small function per
// operation, each with one body per platform (native_file_posix.cpp, native_file_windows.cpp).
// None throws; a failure is returned with its kind and the system's message.

#include <filesystem>
#include <optional>
#include <string_view>

#include "output_error.h"

namespace tabulon::output {

#ifdef _WIN32
using NativeHandle = void*;  // a HANDLE
using NativeChar = wchar_t;
#else
using NativeHandle = int;  // a file descriptor
using NativeChar = char;
#endif

// The handle that stands for none (-1, INVALID_HANDLE_VALUE).
NativeHandle noHandle();

// Creates a file that does not exist yet, for writing: never an existing file, never through
// a symbolic link (O_CREAT|O_EXCL|O_NOFOLLOW, CREATE_NEW).
std::optional<SystemFailure> createNewFile(const std::filesystem::path& path, NativeHandle& handle);

// Writes every byte.
std::optional<SystemFailure> writeAll(NativeHandle handle, std::string_view bytes);

// Closes the handle, reporting a failure of the final write-back.
std::optional<SystemFailure> closeFile(NativeHandle handle);

// Gives the file `from` the name `to` in one step, replacing what has that name; a symbolic
// link at `to` is replaced itself, never the file it points to.
std::optional<SystemFailure> replaceFile(const std::filesystem::path& from,
                                         const std::filesystem::path& to);

// Deletes the file by its native name, also while it is open (on Windows it goes when its last
// handle is closed); safe to call from a signal handler.
void removeFile(const NativeChar* path) noexcept;

// Removes the folder by its native name where it is empty; true when it is gone. Safe to call
// from a signal handler.
bool removeEmptyFolder(const NativeChar* path) noexcept;

// A path by which a writer that opens files by name (a library, another program) writes the
// file behind the handle: on Linux the handle's own entry in /proc/self/fd (the same file
// whatever happens to the name meanwhile); elsewhere the file's name, with the handle closed so
// that the writer can open the file.
std::filesystem::path writerPath(NativeHandle& handle, const std::filesystem::path& path);

}  // namespace tabulon::output
