#pragma once
// Pieces every converter run shares: the folder check at the start and the path texts. The
// folders themselves and the output paths are in run_folders.h.

#include <filesystem>
#include <string>

namespace tabulon {

// Throws the RunFailure of the first of the two folders that does not name an existing folder
// (or is exactly ".").
void checkFolders(const std::filesystem::path& sourceFolder,
                  const std::filesystem::path& saveFolder);

}  // namespace tabulon
