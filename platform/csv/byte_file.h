#pragma once
// Whole-block binary file access with the system's error texts. Opening by path is the one
// platform difference: wide paths on Windows.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tabulon::csv {

// The system's message for an errno value.
std::string systemMessage(int errorNumber);

// The UTF-8 text of a path, for messages.
std::string pathText(const std::filesystem::path& path);

class ByteFile {
  public:
    enum class Mode { Read, Replace };
    // Opens the file (Replace: created, or emptied when it exists). Throws FileError.
    ByteFile(const std::filesystem::path& path, Mode mode);

    // Reads up to size bytes into data; 0 at the end of the file. Throws FileError.
    std::size_t read(char* data, std::size_t size);
    // Writes all bytes. Throws FileError.
    void write(std::string_view bytes);
    // Closes the file, reporting a failure of the final write-back. Throws FileError.
    void close();

    const std::filesystem::path& path() const { return path_; }

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::filesystem::path path_;
    std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace tabulon::csv
