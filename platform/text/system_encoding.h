#pragma once
// The system's default text encoding: the ANSI code page on Windows ("cp936" on Chinese
// Windows), the locale's character set elsewhere.

#include <string>

namespace tabulon::text {

std::string systemDefaultEncoding();

}  // namespace tabulon::text
