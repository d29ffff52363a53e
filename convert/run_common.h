#pragma once
// Pieces every converter run shares: the folder check at the start and the path texts. The
// folders themselves and the output paths are in run_folders.h.

#include <filesystem>
#include <string>

namespace tabulon {

// A UTF-8 path text as the file system's path type (wide on Windows).
std::filesystem::path fsPath(const std::string& utf8);

// The UTF-8 text of a file-system path.
std::string utf8Text(const std::filesystem::path& path);

// Throws the RunFailure of the first of the two folder texts that does not name an existing
// folder (or is exactly ".").
void checkFolders(const std::string& sourceFolder, const std::string& saveFolder);

}  // namespace tabulon
