#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "owner_process.h"

namespace tabulon::output {

std::uint32_t currentProcessId() noexcept { return static_cast<std::uint32_t>(::getpid()); }

bool processHasEnded(std::uint32_t id) noexcept {
    const auto pid = static_cast<pid_t>(id);
    if (pid <= 0 || static_cast<std::uint32_t>(pid) != id) return false;
    // Signal 0 only asks: ESRCH means no such process; EPERM, one of another user.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

std::string machineName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace tabulon::output
