#pragma once
// How a text file ends its lines on this platform: CR LF on Windows, LF elsewhere.

#include <string_view>

namespace tabulon::csv {

constexpr std::string_view platformLineEnd() {
#ifdef _WIN32
    return "\r\n";
#else
    return "\n";
#endif
}

}  // namespace tabulon::csv
