#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tabulon::files {

namespace {

std::string systemMessage(int errorNumber) { return std::generic_category().message(errorNumber); }

}  // namespace

#ifdef _WIN32

// Windows has no FIFOs under ordinary names; a device name (CON, NUL, COM1) opens a device, and
// a folder does not open at all ("Permission denied"), which would hide the cause.
std::FILE* openRegularFileForReading(const std::filesystem::path& path, std::string& cause) {
    errno = 0;
    std::FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) {
        int openError = errno;
        std::error_code ec;
        cause =
            std::filesystem::is_directory(path, ec) ? kNotARegularFile : systemMessage(openError);
        return nullptr;
    }
    struct _stat64 info {};
    if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        std::fclose(file);
        cause = kNotARegularFile;
        return nullptr;
    }
    return file;
}

#else

// Opened with O_NONBLOCK, so a FIFO without a writer does not wait; checked with fstat on the
// descriptor itself (no window between the check and the open); then made blocking again for
// ordinary reads.
std::FILE* openRegularFileForReading(const std::filesystem::path& path, std::string& cause) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        cause = systemMessage(errno);
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        cause = kNotARegularFile;
        return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    std::FILE* file = nullptr;
    if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) file = fdopen(fd, "rb");
    if (!file) {
        cause = systemMessage(errno);
        ::close(fd);
    }
    return file;
}

#endif

}  // namespace tabulon::files
