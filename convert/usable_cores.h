#pragma once
// How many cores this process may run on, and the default number of files a run converts at once.

#include <cstddef>

namespace tabulon {

// The processors of this process's affinity mask (so that `taskset -c 0-3` gives 4), at least 1.
std::size_t usableCores();

// The files a run converts at once when it does not say: one per usable core; on Windows at most
// two.
std::size_t defaultFilesAtOnce();

// The files a run converts at once for a requested number: 0 asks for the default.
std::size_t filesAtOnce(std::size_t requested);

}  // namespace tabulon
