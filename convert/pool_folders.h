#pragma once
// The output folders that the files of a pooled run create, each recorded with the file that
// created it, so that the folders made only for files the run dropped can be removed again (and,
// while the run lasts, those an interruption leaves empty: live_temporaries.h); and the folders
// that existed already, each cleared once of the temporaries that a killed run left there.

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace tabulon {

class RunHost;

class PoolFolders {
  public:
    // `host`, when given, hears of every abandoned temporary removed.
    explicit PoolFolders(RunHost* host = nullptr) : host_(host) {}
    // The folders made stay as the run leaves them: an interruption from now on is not theirs.
    ~PoolFolders();
    PoolFolders(const PoolFolders&) = delete;
    PoolFolders& operator=(const PoolFolders&) = delete;

    // Creates `folder` and its missing parents for the file `index`; safe from any thread. A
    // folder that exists already is first cleared of abandoned temporaries (abandoned_
    // temporaries.h), once per run.
    void create(const std::filesystem::path& folder, std::size_t index, std::error_code& ec);

    // Removes, deepest first, the folders that files from `firstDropped` on created, where they
    // are empty; call once no file is in work any more. Never throws.
    void removeCreatedFrom(std::size_t firstDropped) noexcept;

  private:
    // Creates the folder under the lock; the abandoned temporaries removed, if it existed.
    std::vector<std::filesystem::path> createLocked(const std::filesystem::path& folder,
                                                    std::size_t index, std::error_code& ec);

    RunHost* host_;
    std::mutex mutex_;
    std::vector<std::pair<std::filesystem::path, std::size_t>> created_;
    std::vector<int> liveEntries_;  // of the created folders, in the interruption's table
    std::set<std::filesystem::path> cleared_;
};

}  // namespace tabulon
