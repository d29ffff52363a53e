#pragma once
// The temporaries in work of this process, so that an interruption can remove them: a table
// that a signal handler may walk (it allocates nothing and takes no lock).

#include <filesystem>

namespace tabulon::output {

// Records a temporary in work; returns its entry, or -1 when the path is too long or no memory
// is left for more entries (such a temporary is then not removed on an interruption). The table
// grows with the temporaries held at once, however many files a run converts at a time.
int registerLiveTemporary(const std::filesystem::path& path) noexcept;

// Forgets an entry returned by registerLiveTemporary (-1 is ignored).
void forgetLiveTemporary(int entry) noexcept;

// Deletes every recorded temporary; async-signal-safe.
void removeLiveTemporaries() noexcept;

}  // namespace tabulon::output
