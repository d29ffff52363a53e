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

// Brackets the creation of a recorded temporary's file, so that an interruption never misses a
// file created while it removes the others. False once removeLiveTemporaries has run: the
// process is ending, and no temporary may be created any more.
bool startCreatingTemporary() noexcept;
void endCreatingTemporary() noexcept;

// Deletes every recorded temporary, once the creations in progress have ended, and refuses
// any creation after it; for the end of the process. Async-signal-safe.
void removeLiveTemporaries() noexcept;

}  // namespace tabulon::output
