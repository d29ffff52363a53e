#include "office_profile_template.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace tabulon::automation {

namespace fs = std::filesystem;

namespace {

// A file every profile that an office has started on holds.
const fs::path kProfileMark = fs::path("user") / "registrymodifications.xcu";

std::optional<fs::path> newPrivateFolder(const fs::path& pattern) {
    std::string name = pattern.string();
    if (!mkdtemp(name.data())) return std::nullopt;
    return fs::path(name);
}

}  // namespace

OfficeProfileTemplate::OfficeProfileTemplate(fs::path cacheFolder)
    : cacheFolder_(std::move(cacheFolder)), template_(cacheFolder_ / "office-profile") {}

// The folder exists, or is made, as a directory of this user that no one else may write into,
// so that nobody can put a profile of their own in an office of ours.
bool OfficeProfileTemplate::cacheFolderIsPrivate() const {
    if (cacheFolder_.empty()) return false;
    std::error_code ec;
    fs::create_directories(cacheFolder_.parent_path(), ec);
    if (mkdir(cacheFolder_.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat folder {};
    return lstat(cacheFolder_.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) &&
           folder.st_uid == geteuid() && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool OfficeProfileTemplate::copyTo(const fs::path& profile) const {
    if (!cacheFolderIsPrivate()) return false;
    struct stat mark {};
    if (lstat((template_ / kProfileMark).c_str(), &mark) != 0 || !S_ISREG(mark.st_mode))
        return false;
    std::error_code ec;
    fs::copy(template_, profile, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (!ec) return true;
    fs::remove_all(profile, ec);
    return false;
}

std::optional<fs::path> OfficeProfileTemplate::newStagingFolder() const {
    if (!cacheFolderIsPrivate()) return std::nullopt;
    return newPrivateFolder(cacheFolder_ / "office-profile-XXXXXX");
}

void OfficeProfileTemplate::adopt(const fs::path& staged) const {
    std::error_code ec;
    fs::rename(staged, template_, ec);
    if (ec) fs::remove_all(staged, ec);
}

void OfficeProfileTemplate::discard() const {
    // Renamed away first, so that no office copies a template half removed.
    std::optional<fs::path> away = newPrivateFolder(cacheFolder_ / "office-profile-XXXXXX");
    if (!away) return;
    std::error_code ec;
    fs::rename(template_, *away, ec);
    fs::remove_all(*away, ec);
}

fs::path userCacheFolder() {
    const char* cache = getenv("XDG_CACHE_HOME");
    if (cache && fs::path(cache).is_absolute()) return fs::path(cache) / "tabulon";
    const char* home = getenv("HOME");
    if (home && fs::path(home).is_absolute()) return fs::path(home) / ".cache" / "tabulon";
    return {};
}

}  // namespace tabulon::automation
