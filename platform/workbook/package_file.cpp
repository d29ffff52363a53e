#include "package_file.h"

#include <cerrno>
#include <cstring>

#include "file_seek.h"

namespace tabulon::workbook {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

std::FILE* openForWriting(const std::filesystem::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wb");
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

PackageFile::~PackageFile() {
    if (file_ != nullptr) std::fclose(file_);
}

void PackageFile::append(std::string_view bytes) {
    size_ += bytes.size();
    if (buffer_.size() + bytes.size() > kBufferSize) {
        flush();
        if (bytes.size() >= kBufferSize) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail("write");
            return;
        }
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void PackageFile::writeAt(std::uint64_t offset, std::string_view bytes) {
    const std::uint64_t bufferStart = size_ - buffer_.size();
    if (offset >= bufferStart) {
        std::memcpy(buffer_.data() + (offset - bufferStart), bytes.data(), bytes.size());
        return;
    }
    flush();
    if (files::seekTo(file_, offset) != 0) fail("seek");
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail("write");
    if (files::seekTo(file_, size_) != 0) fail("seek");
}

void PackageFile::close() {
    flush();
    std::FILE* file = file_;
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
    const int error = errno;
    std::string what = step;
    if (error != 0) what += std::string(": ") + std::strerror(error);
    throw PackageFileError(what, error);
}

}  // namespace tabulon::workbook
