#include <windows.h>

#include <string>

#include "native_file.h"
#include "path_text.h"

namespace tabulon::output {

namespace {

SystemFailure lastFailure() {
    DWORD code = GetLastError();
    SystemFailure failure;
    wchar_t* text = nullptr;
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r' ||
                          text[length - 1] == L' ' || text[length - 1] == L'.'))
        --length;
    failure.message = length > 0 ? files::utf8FromWide(std::wstring_view(text, length))
                                 : "system error " + std::to_string(code);
    if (text != nullptr) LocalFree(text);
    failure.alreadyExists = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
    if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL)
        failure.fault = WriteFault::DiskFull;
    else if (code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT)
        failure.fault = WriteFault::NoPermission;
    return failure;
}

}  // namespace

NativeHandle noHandle() { return INVALID_HANDLE_VALUE; }

std::optional<SystemFailure> createNewFile(const std::filesystem::path& path,
                                           NativeHandle& handle) {
    // CREATE_NEW fails on any existing name, a symbolic link included. FILE_SHARE_DELETE lets
    // an interruption delete the file while it is still open (it goes when the handle does).
    handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastFailure();
    return std::nullopt;
}

std::optional<SystemFailure> writeAll(NativeHandle handle, std::string_view bytes) {
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit count, so a large text goes out in pieces of at most 1 GiB: 2.5
        // GiB takes rounds of 1, 1 and 0.5.
        DWORD chunk =
            bytes.size() > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr)) return lastFailure();
        bytes.remove_prefix(written);
    }
    return std::nullopt;
}

std::optional<SystemFailure> closeFile(NativeHandle handle) {
    if (!CloseHandle(handle)) return lastFailure();
    return std::nullopt;
}

std::optional<SystemFailure> replaceFile(const std::filesystem::path& from,
                                         const std::filesystem::path& to) {
    // An earlier file under the target name that someone holds open, if only for a moment,
    // refuses to be replaced (access denied or a sharing violation): virus scanners and the
    // search indexer open new files so, and so does this program when it checks whether
    // another file in work is the same file as its output. The rename is tried again for
    // about a second before it fails.
    constexpr int kTries = 20;
    constexpr DWORD kPauseMs = 50;
    for (int tried = 1;; ++tried) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return std::nullopt;
        const DWORD code = GetLastError();
        if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || tried == kTries)
            return lastFailure();
        Sleep(kPauseMs);
    }
}

void removeFile(const NativeChar* path) noexcept { DeleteFileW(path); }

bool removeEmptyFolder(const NativeChar* path) noexcept { return RemoveDirectoryW(path) != 0; }

std::filesystem::path writerPath(NativeHandle& handle, const std::filesystem::path& path) {
    // createNewFile did not share the file for writing, so a second writer could not open it while
    // this handle lives. The caller's handle is reset so that it is not closed twice.
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    return path;
}

}  // namespace tabulon::output
