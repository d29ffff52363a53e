/*
 * Writes a file front to back through a 1 MiB memory buffer, while letting bytes already appended
 * be overwritten in place. Appended bytes gather in buffer_ and reach the stream when it would
 * overflow, when an earlier offset is patched, or on close. size_ counts everything appended, so
 * size_ minus the buffer's length is where the buffer begins in the file. Failed steps throw
 * PackageFileError with the errno at hand.
 */
#include "package_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "file_seek.h"

namespace tabulon::workbook {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

#ifdef _WIN32
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        default:
            return EIO;
    }
}
#endif

std::FILE* openForWriting(const std::filesystem::path& path) {
#ifdef _WIN32
    // Shared for deletion, as the temporary's own handle is (native_file_windows.cpp): an
    // interruption deletes the temporary while this still writes it, and it goes with the
    // last handle. _wfopen would refuse that deletion.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errnoOf(GetLastError());
        return nullptr;
    }
    // From here the descriptor owns the handle, so a later failure closes the descriptor alone.
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) _close(descriptor);
    return file;
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

}  // namespace

PackageFileError::PackageFileError(std::string what, int errorNumber)
    : std::runtime_error(std::move(what)), systemError(errorNumber) {}

PackageFile::PackageFile(const std::filesystem::path& path) {
    errno = 0;
    file_ = openForWriting(path);
    if (file_ == nullptr) fail("cannot create the file");
    buffer_.reserve(kBufferSize);
}

// Does not flush: bytes still in buffer_ are dropped unless close() ran first.
PackageFile::~PackageFile() {
    if (file_ != nullptr) std::fclose(file_);
}

void PackageFile::append(std::string_view bytes) {
    size_ += bytes.size();
    if (buffer_.size() + bytes.size() > kBufferSize) {
        flush();
        // A piece this large skips the buffer, which the flush has just emptied, so order is kept.
        if (bytes.size() >= kBufferSize) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail("write");
            return;
        }
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

// The range must lie within what was appended. With size_ 1,500,000 and 400,000 bytes buffered,
// the buffer starts at 1,100,000, so offset 1,100,020 is patched in memory at index 20.
void PackageFile::writeAt(std::uint64_t offset, std::string_view bytes) {
    const std::uint64_t bufferStart = size_ - buffer_.size();
    if (offset >= bufferStart) {
        std::memcpy(buffer_.data() + (offset - bufferStart), bytes.data(), bytes.size());
        return;
    }
    // Flushing first also covers a range that runs from the file into the buffer.
    flush();
    if (files::seekTo(file_, offset) != 0) fail("seek");
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail("write");
    // Back to the end, where the next flush must write.
    if (files::seekTo(file_, size_) != 0) fail("seek");
}

void PackageFile::close() {
    flush();
    std::FILE* file = file_;
    // Cleared before fclose, so the destructor won't close the stream again if fail throws.
    file_ = nullptr;
    errno = 0;
    if (std::fclose(file) != 0) fail("close");
}

void PackageFile::flush() {
    if (buffer_.empty()) return;
    errno = 0;
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) fail("write");
    buffer_.clear();
}

void PackageFile::fail(const char* step) {
    // Saved first, since building the message may change errno.
    const int error = errno;
    std::string what = step;
    if (error != 0) what += std::string(": ") + std::strerror(error);
    throw PackageFileError(what, error);
}

}  // namespace tabulon::workbook
