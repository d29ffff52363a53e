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

// The same for a run of `files` files whose default converts them in rounds of equal size:
// for CSV to XLSX, where a large file keeps two threads or more busy however few it is given
// (reading ahead, deflating beside forming), so that a round of one file per core overcommits
// the cores (measured in bench/README.md, "Folders").
std::size_t filesAtOnce(std::size_t requested, std::size_t files);

// At most `most` files at once, as few as make the same number of rounds: 8 files at most 7
// at once go 4 at a time (two rounds of 4) rather than 7 and then 1, so that no round runs a
// few files while the cores that a full round shares stand idle.
std::size_t evenRounds(std::size_t files, std::size_t most);

}  // namespace tabulon
