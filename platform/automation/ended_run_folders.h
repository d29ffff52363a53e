#pragma once
// The private folders of the runs' offices (profiles, staged workbooks) in the temporary folder.
// A run removes its own when it ends; one ended by a signal cannot, so each new run removes the
// folders of this user's runs that are no longer running.

#include <filesystem>
#include <string>

namespace tabulon::automation {

// The mkdtemp pattern of a private folder of this process: "tabulon-office-<pid>-XXXXXX".
std::string privateFolderPattern();

// Removes every folder under `tempFolder` named by privateFolderPattern() for a process that no
// longer exists, where this user owns it. Never throws.
void removeFoldersOfEndedRuns(const std::filesystem::path& tempFolder) noexcept;

}  // namespace tabulon::automation
