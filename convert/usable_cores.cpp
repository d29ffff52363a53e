#include "usable_cores.h"

#include <algorithm>
#include <thread>

#ifdef _WIN32
#include <windows.h>

#include <bit>
#include <cstdint>
#else
#include <sched.h>
#endif

namespace tabulon {

std::size_t usableCores() {
    std::size_t cores = 0;
#ifdef _WIN32
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        cores = static_cast<std::size_t>(std::popcount(static_cast<std::uint64_t>(process)));
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        cores = static_cast<std::size_t>(CPU_COUNT(&set));
#endif
    // Still 0 when the affinity call failed. hardware_concurrency may itself return 0 when the
    // count is unknown, hence the final 1.
    if (cores == 0) cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

std::size_t defaultFilesAtOnce() {
#ifdef _WIN32
    // Measured under Wine (bench/README.md, "Files at once on Windows"): beyond two files at
    // once the conversion threads wait on the heap's lock more than they convert, and XLSX to
    // CSV of 15 big workbooks with one file per core took longer than one file at a time.
    constexpr std::size_t kMostByDefault = 2;
    return std::min(usableCores(), kMostByDefault);
#else
    return usableCores();
#endif
}

std::size_t filesAtOnce(std::size_t requested) {
    return requested == 0 ? defaultFilesAtOnce() : requested;
}

std::size_t filesAtOnce(std::size_t requested, std::size_t files) {
    return requested == 0 ? evenRounds(files, defaultFilesAtOnce()) : requested;
}

std::size_t evenRounds(std::size_t files, std::size_t most) {
    most = std::max<std::size_t>(most, 1);
    const std::size_t rounds = (files + most - 1) / most;
    return rounds == 0 ? most : (files + rounds - 1) / rounds;
}

}  // namespace tabulon
