/*
 * Ends a run with a RunFailure unless both of its folders exist, checking the source first.
 */
#include "run_common.h"

#include <system_error>

#include "messages.h"
#include "run_failure.h"

namespace tabulon {

static bool isExistingFolder(const std::filesystem::path& folder) {
    if (folder.empty() || folder == std::filesystem::path(".")) return false;
    // With ec the query does not throw; a folder that cannot be examined counts as missing.
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec);
}

void checkFolders(const std::filesystem::path& sourceFolder,
                  const std::filesystem::path& saveFolder) {
    if (!isExistingFolder(sourceFolder)) throw RunFailure(kSourceFolderMissing);
    if (!isExistingFolder(saveFolder)) throw RunFailure(kSaveFolderMissing);
}

}  // namespace tabulon
