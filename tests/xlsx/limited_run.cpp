#include "limited_run.h"

#include <cstdio>
#include <exception>
#include <new>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace tabulon::xlsx::testing {

#ifdef _WIN32

// Windows has no fork, and a job object's limits cannot be lifted from the test process once
// set: the work runs here, unbounded, and its outcome is reported the same way.
std::string runLimited(const Limits&, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& e) {
        return std::string("threw: ") + e.what();
    }
    return "";
}

#else

namespace {

// Sanitizers reserve terabytes of shadow memory and run several times slower: the address-space
// bound cannot apply there, and the CPU bound widens.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

std::uint64_t mappedBytes() {
    unsigned long long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// The soft limit: the CPU limit's SIGXCPU comes before the hard limit's SIGKILL.
void setLimit(int resource, rlim_t value) {
    const rlimit limit{value, resource == RLIMIT_CPU ? value + 1 : value};
    setrlimit(resource, &limit);
}

[[noreturn]] void reportAndExit(int fd, const std::string& text, int code) {
    const ssize_t written = write(fd, text.data(), text.size());
    static_cast<void>(written);
    _exit(code);
}

}  // namespace

std::string runLimited(const Limits& limits, const std::function<void()>& work) {
    int channel[2];
    if (pipe(channel) != 0) return "cannot create a pipe";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return "cannot fork";
    if (child == 0) {
        close(channel[0]);
        setLimit(RLIMIT_CPU, limits.cpu_seconds * (sanitized ? 10 : 1));
        if (!sanitized) setLimit(RLIMIT_AS, mappedBytes() + limits.extra_address_space);
        try {
            work();
        } catch (const std::bad_alloc&) {
            reportAndExit(channel[1], "out of memory", 3);
        } catch (const std::exception& e) {
            reportAndExit(channel[1], std::string("threw: ") + e.what(), 2);
        }
        _exit(0);
    }
    close(channel[1]);
    std::string message;
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return signal == SIGXCPU ? "CPU time limit" : "signal " + std::to_string(signal);
    }
    if (WEXITSTATUS(status) == 0) return "";
    return message.empty() ? "exit " + std::to_string(WEXITSTATUS(status)) : message;
}

#endif

}  // namespace tabulon::xlsx::testing
