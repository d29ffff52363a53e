#include "byte_file.h"

#include <cerrno>
#include <system_error>

#include "csv_errors.h"
#include "regular_file.h"

namespace tabulon::csv {

namespace {

// An input is opened without blocking on a FIFO or device (refused as unreadable instead).
std::FILE* openFile(const std::filesystem::path& path, ByteFile::Mode mode, std::string& cause) {
    if (mode == ByteFile::Mode::Read) return files::openRegularFileForReading(path, cause);
    errno = 0;
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"wb");
#else
    std::FILE* file = std::fopen(path.c_str(), "wb");
#endif
    if (!file) cause = systemMessage(errno);
    return file;
}

}  // namespace

std::string systemMessage(int errorNumber) { return std::generic_category().message(errorNumber); }

std::string pathText(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

ByteFile::ByteFile(const std::filesystem::path& path, Mode mode) : path_(path) {
    std::string cause;
    file_.reset(openFile(path, mode, cause));
    if (!file_) throw FileError(pathText(path), "cannot open: " + cause);
    // We read and write in large blocks of our own.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
}

std::size_t ByteFile::read(char* data, std::size_t size) {
    errno = 0;
    std::size_t count = std::fread(data, 1, size, file_.get());
    if (count < size && std::ferror(file_.get())) {
        throw FileError(pathText(path_), "cannot read: " + systemMessage(errno));
    }
    return count;
}

void ByteFile::write(std::string_view bytes) {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) {
        throw FileError(pathText(path_), "cannot write: " + systemMessage(errno));
    }
}

void ByteFile::close() {
    if (!file_) return;
    errno = 0;
    int result = std::fclose(file_.release());
    if (result != 0) throw FileError(pathText(path_), "cannot close: " + systemMessage(errno));
}

}  // namespace tabulon::csv
