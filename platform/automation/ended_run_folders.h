#pragma once
// What the runs' offices leave in the temporary folders: their private folders (profiles,
// staged workbooks), and the socket of each office's pipe, which LibreOffice makes in /tmp (or
// /var/tmp) as "OSL_PIPE_<user>_<pipe name>" and leaves there when it is killed, as every office
// of a run is at its end. A run removes its own; one ended by a signal cannot, so each new run
// removes what this user's runs that are no longer running left.

#include <filesystem>
#include <string>

namespace tabulon::automation {

// The mkdtemp pattern of a private folder of this process: "tabulon-office-<pid>-XXXXXX".
std::string privateFolderPattern();

// A pipe name for a new office of this process, unique on this machine:
// "tabulon-office-<pid>-<n>".
std::string newOfficePipeName();

// Removes the socket of the office pipe `pipeName` where this user owns it. Never throws.
void removeOfficePipe(const std::string& pipeName) noexcept;

// Removes every folder under `tempFolder` named by privateFolderPattern(), and every office pipe
// socket named by newOfficePipeName(), of a process that no longer exists, where this user owns
// it. Never throws.
void removeFoldersOfEndedRuns(const std::filesystem::path& tempFolder) noexcept;

// Removes the same of this process, whose offices have been ended: for a run cut short by
// closing the window, which ends the process before the run can remove its own. Never throws.
void removeFoldersOfThisProcess(const std::filesystem::path& tempFolder) noexcept;

}  // namespace tabulon::automation
