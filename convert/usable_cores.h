#pragma once
// How many cores this process may run on: the default number of files a run converts at once.

#include <cstddef>

namespace tabulon {

// The processors of this process's affinity mask (so that `taskset -c 0-3` gives 4), at least 1.
std::size_t usableCores();

// The files a run converts at once for a requested number: 0 asks for one per usable core.
std::size_t filesAtOnce(std::size_t requested);

}  // namespace tabulon
