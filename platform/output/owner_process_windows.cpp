/*
 * Asks Win32 for this process's id, the machine's name and whether a numbered process has ended,
 * counting any doubt as still running.
 */
#include <windows.h>

#include "owner_process.h"

namespace tabulon::output {

std::uint32_t currentProcessId() noexcept { return GetCurrentProcessId(); }

bool processHasEnded(std::uint32_t id) noexcept {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    // ERROR_INVALID_PARAMETER: no process has this id; access denied: one of another user.
    if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
    // An ended process still opens while another handle to it exists, so the exit code decides.
    DWORD code = 0;
    const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    CloseHandle(process);
    return ended;
}

std::string machineName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &length)) return {};
    // The length now excludes the terminator: "PC" gives four bytes of UTF-16, not text.
    const char* bytes = reinterpret_cast<const char*>(name);
    return std::string(bytes, bytes + length * sizeof(wchar_t));
}

}  // namespace tabulon::output
