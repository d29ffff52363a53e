#pragma once
// The temporaries in work of this process, and the folders it made for its outputs, so that an
// interruption can remove them: a table that a signal handler may walk (it allocates nothing
// and takes no lock).

#include <filesystem>

namespace tabulon::output {

// Records a temporary in work; returns its entry, or -1 when the path is too long or no memory
// is left for more entries (such a temporary is then not removed on an interruption). The table
// grows with the temporaries held at once, however many files a run converts at a time.
int registerLiveTemporary(const std::filesystem::path& path) noexcept;

// Records a folder made for outputs; an interruption removes it where it is empty then (it held
// only temporaries in work). Returns its entry, or -1 as registerLiveTemporary does.
int registerLiveFolder(const std::filesystem::path& path) noexcept;

// Forgets an entry returned by registerLiveTemporary or registerLiveFolder (-1 is ignored).
void forgetLiveTemporary(int entry) noexcept;

// Deletes every recorded temporary, then every recorded folder left empty, inner ones first;
// async-signal-safe.
void removeLiveTemporaries() noexcept;

}  // namespace tabulon::output
