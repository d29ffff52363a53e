/*
 * Carries out the file operations as thin wrappers over POSIX calls, turning errno into a
 * SystemFailure and success into nullopt. The two removals use unlink and rmdir, which a signal
 * handler may call.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "native_file.h"

namespace tabulon::output {

NativeHandle noHandle() { return -1; }

std::optional<SystemFailure> createNewFile(const std::filesystem::path& path,
                                           NativeHandle& handle) {
    handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (handle < 0) return failureOfErrno(errno);
    return std::nullopt;
}

std::optional<SystemFailure> writeAll(NativeHandle handle, std::string_view bytes) {
    // write may take fewer bytes than asked: of 10 bytes with 4 written, the next turn sends the
    // other 6. EINTR repeats the same bytes.
    while (!bytes.empty()) {
        ssize_t written = ::write(handle, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return failureOfErrno(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

std::optional<SystemFailure> closeFile(NativeHandle handle) {
    // Linux has released the descriptor even on EINTR; a second close could hit one that another
    // thread just opened.
    if (::close(handle) != 0 && errno != EINTR) return failureOfErrno(errno);
    return std::nullopt;
}

std::optional<SystemFailure> replaceFile(const std::filesystem::path& from,
                                         const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return failureOfErrno(errno);
    return std::nullopt;
}

void removeFile(const NativeChar* path) noexcept { ::unlink(path); }

bool removeEmptyFolder(const NativeChar* path) noexcept { return ::rmdir(path) == 0; }

std::filesystem::path writerPath(NativeHandle& handle, const std::filesystem::path& path) {
    std::string own = "/proc/self/fd/" + std::to_string(handle);
    // Without a usable /proc entry the writer gets the plain name.
    if (::access(own.c_str(), W_OK) == 0) return own;
    return path;
}

}  // namespace tabulon::output
