/*
 * Walks one folder and deletes the regular files whose names tie them to an ended process of this
 * machine.
 */
#include "abandoned_temporaries.h"

#include <optional>
#include <system_error>

#include "output_file.h"
#include "owner_process.h"

namespace tabulon::output {

namespace fs = std::filesystem;

std::vector<fs::path> removeAbandonedTemporaries(const fs::path& folder) {
    std::vector<fs::path> removed;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::optional<std::uint32_t> owner = temporaryOwnerHere(it->path().filename());
        // This process's own temporaries may still be in work.
        if (!owner || *owner == currentProcessId() || !processHasEnded(*owner)) continue;
        std::error_code kind;
        // is_regular_file follows links, so a link to a regular file needs the second test to be
        // left alone.
        if (!it->is_regular_file(kind) || it->is_symlink(kind)) continue;
        std::error_code gone;
        if (fs::remove(it->path(), gone)) removed.push_back(it->path());
    }
    return removed;
}

}  // namespace tabulon::output
