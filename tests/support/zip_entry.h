#pragma once
// Reads one member of a zip archive (an .xlsx part) for tests that inspect saved workbooks.

#include <optional>
#include <string>

namespace tabulon::testdoubles {

// The member's bytes; nullopt when the file is no zip archive or lacks the member.
std::optional<std::string> readZipEntry(const std::string& archive, const std::string& member);

}  // namespace tabulon::testdoubles
