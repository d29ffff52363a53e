#pragma once
// The process that owns a temporary, as its name records it: this process's own number and
// machine, and whether the process a number names has ended. One body per platform
// (owner_process_posix.cpp, owner_process_windows.cpp).

#include <cstdint>
#include <string>

namespace tabulon::output {

// This process's id (getpid, GetCurrentProcessId).
std::uint32_t currentProcessId() noexcept;

// True only when no process with this id runs on this machine any more; a process that may
// not be asked about (another user's) counts as running.
bool processHasEnded(std::uint32_t id) noexcept;

// This machine's name (gethostname, GetComputerNameW), as bytes; empty when unknown.
std::string machineName();

}  // namespace tabulon::output
