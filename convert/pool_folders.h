#pragma once
// The output folders that the files of a pooled run create, each recorded with the file that
// created it, so that the folders made only for files the run dropped can be removed again.

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace tabulon {

class PoolFolders {
  public:
    // Creates `folder` and its missing parents for the file `index`; safe from any thread.
    void create(const std::filesystem::path& folder, std::size_t index, std::error_code& ec);

    // Removes, deepest first, the folders that files from `firstDropped` on created, where they
    // are empty; call once no file is in work any more. Never throws.
    void removeCreatedFrom(std::size_t firstDropped) noexcept;

  private:
    std::mutex mutex_;
    std::vector<std::pair<std::filesystem::path, std::size_t>> created_;
};

}  // namespace tabulon
