#include "byte_file.h"

#include <cerrno>
#include <system_error>

#include "csv_errors.h"
#include "path_text.h"
#include "regular_file.h"

namespace tabulon::csv {

std::string systemMessage(int errorNumber) { return std::generic_category().message(errorNumber); }

ByteFile::ByteFile(const std::filesystem::path& path, Mode) : path_(path) {
    // An input is opened without blocking on a FIFO or device (refused as unreadable instead).
    std::string cause;
    file_.reset(files::openRegularFileForReading(path, cause));
    if (!file_) throw FileError(files::utf8FromPath(path), "cannot open: " + cause);
    // We read in large blocks of our own.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
}

std::size_t ByteFile::read(char* data, std::size_t size) {
    errno = 0;
    std::size_t count = std::fread(data, 1, size, file_.get());
    if (count < size && std::ferror(file_.get())) {
        throw FileError(files::utf8FromPath(path_), "cannot read: " + systemMessage(errno));
    }
    return count;
}

}  // namespace tabulon::csv
