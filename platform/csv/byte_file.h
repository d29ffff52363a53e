#pragma once
// Whole-block binary reading with the system's error texts. Opening by path is the one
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

class ByteFile {
  public:
    // Outputs are written through output::OutputFile; this class only reads.
    enum class Mode { Read };
    // Opens the file. Throws FileError.
    ByteFile(const std::filesystem::path& path, Mode mode);

    // Reads up to size bytes into data; 0 at the end of the file. Throws FileError.
    std::size_t read(char* data, std::size_t size);

    const std::filesystem::path& path() const { return path_; }

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::filesystem::path path_;
    std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace tabulon::csv
