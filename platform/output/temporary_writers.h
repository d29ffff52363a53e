#pragma once
// Processes that write temporaries on this process's behalf: each office of XLS to XLSX saves
// its workbook into a temporary beside the output. An interruption ends them before it removes
// the temporaries in work, so that none of them writes a temporary again after its removal.
// POSIX only: on Windows the spreadsheet application is not a process of ours to end.

#include <sys/types.h>

namespace tabulon::output {

// Records the process group `group` (its leader a child of this process); returns its entry,
// or -1 when the table is full (its temporaries may then outlive an interruption).
int registerTemporaryWriter(pid_t group) noexcept;

// Forgets an entry returned by registerTemporaryWriter (-1 is ignored).
void forgetTemporaryWriter(int entry) noexcept;

// Kills every recorded group and leaves a moment for a call in flight to finish; async-signal-
// safe.
void endTemporaryWriters() noexcept;

}  // namespace tabulon::output
