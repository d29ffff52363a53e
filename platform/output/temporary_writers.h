#pragma once
// Processes that write temporaries on this process's behalf: each office of XLS to XLSX saves
// its workbook into a temporary beside the output. An interruption ends them before it removes
// the temporaries in work, so that none of them writes a temporary again after its removal.

#ifdef _WIN32
#include <cstdint>
#else
#include <sys/types.h>
#endif

namespace tabulon::output {

#ifdef _WIN32
using WriterProcess = std::uint32_t;  // a process id (DWORD)
#else
using WriterProcess = pid_t;  // a process group, its leader a child of this process
#endif

// Records the writer `process`; returns its entry, or -1 when the table is full or the process
// cannot be reached (its temporaries may then outlive an interruption).
int registerTemporaryWriter(WriterProcess process) noexcept;

// Forgets an entry returned by registerTemporaryWriter (-1 is ignored).
void forgetTemporaryWriter(int entry) noexcept;

// Kills every recorded writer and leaves a moment for a call in flight to finish; async-signal-
// safe on Linux, callable from a console control handler on Windows.
void endTemporaryWriters() noexcept;

}  // namespace tabulon::output
