#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "owner_process.h"

namespace tabulon::output {

std::uint32_t currentProcessId() noexcept { return static_cast<std::uint32_t>(::getpid()); }

namespace {

// A process that has ended and waits for its parent to collect its end (a zombie), as one
// killed whose parent has gone itself is until the system collects it. Linux only.
bool isZombie([[maybe_unused]] pid_t pid) noexcept {
#ifdef __linux__
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) return false;
    // "PID (NAME) STATE ...": the state follows the last ')', as the name may hold one.
    char text[512] = {};
    const std::size_t size = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    const char* close = std::strrchr(text, ')');
    return size > 0 && close != nullptr && close[1] == ' ' && close[2] == 'Z';
#else
    return false;
#endif
}

}  // namespace

bool processHasEnded(std::uint32_t id) noexcept {
    const auto pid = static_cast<pid_t>(id);
    if (pid <= 0 || static_cast<std::uint32_t>(pid) != id) return false;
    // Signal 0 only asks: ESRCH means no such process; EPERM, one of another user.
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    return isZombie(pid);
}

std::string machineName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace tabulon::output
