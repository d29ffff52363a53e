#pragma once
// The temporaries in work of this process, so that an interruption can remove them: a fixed
// table that a signal handler may read (no allocation, no lock).

#include <filesystem>

namespace tabulon::output {

// Records a temporary in work; returns its entry, or -1 when the table is full or the path
// too long (such a temporary is then not removed on an interruption).
int registerLiveTemporary(const std::filesystem::path& path) noexcept;

// Forgets an entry returned by registerLiveTemporary (-1 is ignored).
void forgetLiveTemporary(int entry) noexcept;

// Deletes every recorded temporary; async-signal-safe.
void removeLiveTemporaries() noexcept;

}  // namespace tabulon::output
