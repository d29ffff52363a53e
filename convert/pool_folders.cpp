#include "pool_folders.h"

#include <algorithm>

#include "abandoned_temporaries.h"
#include "live_temporaries.h"
#include "path_text.h"
#include "process_end.h"
#include "run_common.h"
#include "run_host.h"

namespace tabulon {

namespace fs = std::filesystem;

PoolFolders::~PoolFolders() {
    for (int entry : liveEntries_) output::forgetLiveTemporary(entry);
}

void PoolFolders::create(const fs::path& folder, std::size_t index, std::error_code& ec) {
    const std::vector<fs::path> removed = createLocked(folder, index, ec);
    // Told outside the lock: the host may wait for the window.
    if (host_ != nullptr)
        for (const fs::path& temporary : removed)
            host_->abandonedTemporaryRemoved(files::utf8FromPath(temporary));
}

std::vector<fs::path> PoolFolders::createLocked(const fs::path& folder, std::size_t index,
                                                std::error_code& ec) {
    ec.clear();
    std::lock_guard lock(mutex_);
    if (fs::is_directory(folder, ec)) {
        if (!cleared_.insert(folder).second) return {};
        return output::removeAbandonedTemporaries(folder);
    }
    std::vector<fs::path> missing;  // deepest first
    for (fs::path at = folder; !at.empty() && !fs::exists(at, ec); at = at.parent_path()) {
        missing.push_back(at);
        if (at == at.parent_path()) break;
    }
    ec.clear();
    // A step in creation: an interruption waits for it, so that no folder is made after its
    // clean-up or left unrecorded by it.
    const output::WorkInCreation creating;
    for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
        if (fs::create_directory(*at, ec)) {
            created_.emplace_back(*at, index);
            liveEntries_.push_back(output::registerLiveFolder(*at));
        }
        if (ec) return {};
    }
    // Something that is not a folder stands in the way: the system's own error names it.
    if (!fs::is_directory(folder, ec)) fs::create_directories(folder, ec);
    return {};
}

void PoolFolders::removeCreatedFrom(std::size_t firstDropped) noexcept {
    try {
        std::lock_guard lock(mutex_);
        std::vector<fs::path> dropped;
        for (const auto& [folder, index] : created_) {
            if (index >= firstDropped) dropped.push_back(folder);
        }
        // A folder's sub-folders have longer paths: removing the longest first empties each
        // folder of the sub-folders made with it before it is removed.
        std::sort(dropped.begin(), dropped.end(), [](const fs::path& a, const fs::path& b) {
            return a.native().size() > b.native().size();
        });
        for (const fs::path& folder : dropped) {
            std::error_code ignored;
            fs::remove(folder, ignored);  // fails, and keeps it, where it is not empty
        }
    } catch (...) {
        // Out of memory while listing: the folders stay, which loses nothing.
    }
}

}  // namespace tabulon
