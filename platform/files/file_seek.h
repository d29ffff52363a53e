#pragma once
// 64-bit positions in a C stream, which a plain fseek (a long, 32 bits on Windows) cannot reach.

#include <cstdint>
#include <cstdio>
#include <optional>

namespace tabulon::files {

// Positions the file at a 64-bit offset from its start; 0 on success.
int seekTo(std::FILE* file, std::uint64_t offset);

// The file's size in bytes, leaving it positioned at its end; none when it cannot be told.
std::optional<std::uint64_t> sizeOf(std::FILE* file);

}  // namespace tabulon::files
