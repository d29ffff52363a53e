#pragma once
// The file a workbook package is written into: appended to through a large buffer, with the
// few bytes that are known only at the end (zip headers, the sheet's dimension) written back
// in place.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::workbook {

// A write to the package file failed; systemError is the errno of the failing call (0 when
// the system gave none).
struct PackageFileError : std::runtime_error {
    PackageFileError(std::string what, int errorNumber);
    int systemError;
};

class PackageFile {
  public:
    // Creates or truncates the file at path. Throws PackageFileError.
    explicit PackageFile(const std::filesystem::path& path);
    ~PackageFile();
    PackageFile(const PackageFile&) = delete;
    PackageFile& operator=(const PackageFile&) = delete;

    void append(std::string_view bytes);
    // Bytes appended so far: the offset of the next append.
    std::uint64_t size() const { return size_; }
    // Overwrites bytes already appended, at offset.
    void writeAt(std::uint64_t offset, std::string_view bytes);
    // Writes out everything and closes the file. Throws PackageFileError.
    void close();

  private:
    void flush();
    [[noreturn]] void fail(const char* step);

    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::uint64_t size_ = 0;
};

}  // namespace tabulon::workbook
