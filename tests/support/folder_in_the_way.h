#pragma once
// The cause a run shows when a folder stands where an output should take its name.

#include <cerrno>
#include <cstring>
#include <string>

namespace tabulon::testdoubles {

inline std::string directoryInTheWayCause() {
#ifdef _WIN32
    return "没有写入权限";  // MoveFileEx onto a folder: access denied
#else
    return std::strerror(EISDIR);
#endif
}

}  // namespace tabulon::testdoubles
