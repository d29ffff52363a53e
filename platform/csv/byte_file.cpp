#include "byte_file.h"

#include <cerrno>
#include <system_error>

#include "csv_errors.h"

namespace tabulon::csv {

namespace {

std::FILE* openForReading(const std::filesystem::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

}  // namespace

std::string systemMessage(int errorNumber) { return std::generic_category().message(errorNumber); }

std::string pathText(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

ByteFile::ByteFile(const std::filesystem::path& path, Mode) : path_(path) {
    errno = 0;
    file_.reset(openForReading(path));
    if (!file_) throw FileError(pathText(path), "cannot open: " + systemMessage(errno));
    // We read in large blocks of our own.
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

}  // namespace tabulon::csv
