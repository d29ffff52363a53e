#pragma once
// The settled office profile kept once per user in a cache folder: each office starts from a
// private copy of it in a tenth of the time a fresh profile takes (on a fresh profile the office
// sets it up, restarts itself and runs its graphics self-tests). The template is made by an
// office that opened no file, and it is only ever put in place or taken away whole (by rename),
// so a copy holds nothing of any user's workbooks and no two offices share a profile.

#include <filesystem>
#include <optional>

namespace tabulon::automation {

class OfficeProfileTemplate {
  public:
    // The template kept in `cacheFolder`, which is created private to the user when missing.
    explicit OfficeProfileTemplate(std::filesystem::path cacheFolder);

    // Copies the template into `profile`, which does not exist yet; false when there is no
    // usable template (then `profile` is left missing).
    bool copyTo(const std::filesystem::path& profile) const;

    // A new empty folder, private to the user, for an office to make a template in; nullopt
    // when the cache folder cannot be used (missing parent, owned by another user, full).
    std::optional<std::filesystem::path> newStagingFolder() const;

    // Puts the profile made in `staged` in place as the template, unless another run has put
    // one there first; `staged` is gone afterwards either way.
    void adopt(const std::filesystem::path& staged) const;

    // Takes the template away (it was made by another version of the office), so that the next
    // office makes a new one.
    void discard() const;

  private:
    bool cacheFolderIsPrivate() const;

    std::filesystem::path cacheFolder_;
    std::filesystem::path template_;
};

// The program's folder in the user's cache: $XDG_CACHE_HOME/tabulon when that is an absolute
// path, else $HOME/.cache/tabulon; empty when neither can be named.
std::filesystem::path userCacheFolder();

}  // namespace tabulon::automation
