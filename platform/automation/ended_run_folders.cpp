#include "ended_run_folders.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>
#include <system_error>

namespace tabulon::automation {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "tabulon-office-";

// The process id in a private folder's name, 0 for any other name.
pid_t processOf(std::string_view name) {
    if (name.substr(0, kPrefix.size()) != kPrefix) return 0;
    name.remove_prefix(kPrefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    const bool suffixFollows = end != name.data() + name.size() && *end == '-';
    return error == std::errc() && suffixFollows && pid > 0 ? pid : 0;
}

}  // namespace

std::string privateFolderPattern() {
    return std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX";
}

void removeFoldersOfEndedRuns(const fs::path& tempFolder) noexcept {
    std::error_code ec;
    for (fs::directory_iterator entry(tempFolder, ec), end; !ec && entry != end;
         entry.increment(ec)) {
        const pid_t pid = processOf(entry->path().filename().native());
        if (pid == 0 || kill(pid, 0) == 0 || errno != ESRCH) continue;
        struct stat folder {};
        if (lstat(entry->path().c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) ||
            folder.st_uid != geteuid())
            continue;
        std::error_code ignored;
        fs::remove_all(entry->path(), ignored);
    }
}

}  // namespace tabulon::automation
