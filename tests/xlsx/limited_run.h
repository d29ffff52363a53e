#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tabulon::xlsx::testing {

// Bounds for work run in a child process: CPU seconds, and address space beyond what the child
// has mapped when the work starts. The bounds are limits the kernel enforces, not timings: work
// that stays linear in its input finishes far inside them.
struct Limits {
    unsigned cpu_seconds;
    std::uint64_t extra_address_space;
};

// Runs work in a forked child under the limits (on Windows, in this process without them). Returns
// "" when the work returned, the what() of an exception it threw prefixed with "threw: ", or what
// ended the child ("CPU time limit", "out of memory", "signal N").
std::string runLimited(const Limits& limits, const std::function<void()>& work);

}  // namespace tabulon::xlsx::testing
