#pragma once
// The bytes of a file, for tests that compare what a converter wrote; empty when the file
// cannot be read.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tabulon::testdoubles {

inline std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace tabulon::testdoubles
