#include "ended_run_folders.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <string_view>
#include <system_error>

namespace tabulon::automation {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "tabulon-office-";
constexpr std::string_view kPipeSocketPrefix = "OSL_PIPE_";
// Where LibreOffice makes its pipes' sockets: the first of these it can write to.
constexpr const char* kPipeFolders[] = {"/tmp", "/var/tmp"};

// The process id in a private folder's name, 0 for any other name.
pid_t processOf(std::string_view name) {
    if (name.substr(0, kPrefix.size()) != kPrefix) return 0;
    name.remove_prefix(kPrefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // In "tabulon-office-412-Ab3xYz" parsing stops at the dash after 412, giving 412; without that
    // dash, or with a number too large for pid_t, the result is 0.
    const bool suffixFollows = end != name.data() + name.size() && *end == '-';
    return error == std::errc() && suffixFollows && pid > 0 ? pid : 0;
}

// The pipe name in a pipe socket's name "OSL_PIPE_<user>_<pipe name>", empty for any other name.
std::string_view pipeOf(std::string_view socketName) {
    if (socketName.substr(0, kPipeSocketPrefix.size()) != kPipeSocketPrefix) return {};
    // Searching for the underscore together with the prefix steps over underscores in the user
    // part: "OSL_PIPE_a_b_tabulon-office-412-3" gives "tabulon-office-412-3".
    const std::size_t at = socketName.find(std::string("_") + std::string(kPrefix));
    return at == std::string_view::npos ? std::string_view() : socketName.substr(at + 1);
}

bool ownedBy(const fs::path& path, mode_t kind) {
    struct stat entry {};
    // lstat does not follow links, so a symbolic link with a matching name fails the type check.
    return lstat(path.c_str(), &entry) == 0 && (entry.st_mode & S_IFMT) == kind &&
           entry.st_uid == geteuid();
}

bool hasEnded(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// Removes the pipe sockets in LibreOffice's folders whose pipe name `remove` accepts.
template <typename Accept>
void removePipeSockets(Accept remove) noexcept {
    std::error_code ec;
    for (const char* folder : kPipeFolders) {
        for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end;
             entry.increment(ec)) {
            const std::string name = entry->path().filename().native();
            const std::string_view pipe = pipeOf(name);
            if (!pipe.empty() && remove(pipe) && ownedBy(entry->path(), S_IFSOCK))
                unlink(entry->path().c_str());
        }
        ec.clear();
    }
}

// Removes the private folders under `tempFolder` and the pipe sockets of the processes that
// `chosen` accepts, where this user owns them.
template <typename Chosen>
void removeFoldersAndPipesOf(const fs::path& tempFolder, Chosen chosen) noexcept {
    std::error_code ec;
    for (fs::directory_iterator entry(tempFolder, ec), end; !ec && entry != end;
         entry.increment(ec)) {
        const pid_t pid = processOf(entry->path().filename().native());
        if (pid == 0 || !chosen(pid) || !ownedBy(entry->path(), S_IFDIR)) continue;
        // Another thread of this process may be removing the same folder (an office of the
        // run ending by itself): a removal that met its entries vanishing is tried again.
        std::error_code ignored;
        for (int attempt = 0; attempt < 5 && fs::exists(entry->path(), ignored); ++attempt)
            fs::remove_all(entry->path(), ignored);
    }
    removePipeSockets([&chosen](std::string_view pipe) {
        const pid_t pid = processOf(pipe);
        return pid != 0 && chosen(pid);
    });
}

}  // namespace

std::string privateFolderPattern() {
    return std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX";
}

std::string newOfficePipeName() {
    static std::atomic<unsigned long> offices{0};
    return std::string(kPrefix) + std::to_string(getpid()) + "-" + std::to_string(++offices);
}

void removeOfficePipe(const std::string& pipeName) noexcept {
    removePipeSockets([&pipeName](std::string_view pipe) { return pipe == pipeName; });
}

void removeFoldersOfEndedRuns(const fs::path& tempFolder) noexcept {
    removeFoldersAndPipesOf(tempFolder, hasEnded);
}

void removeFoldersOfThisProcess(const fs::path& tempFolder) noexcept {
    removeFoldersAndPipesOf(tempFolder, [](pid_t pid) { return pid == getpid(); });
}

}  // namespace tabulon::automation
