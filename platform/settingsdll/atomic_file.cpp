#include "atomic_file.h"

#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace tabulon::settings {
namespace {

#ifdef _WIN32
// Writes the whole of `bytes` to `file`, flushes it to the disk and closes it.
bool writeSyncClose(HANDLE file, const std::string& bytes) {
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && FlushFileBuffers(file);
    return CloseHandle(file) && ok;
}

NewFile writeNewFile(const std::filesystem::path& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Windows gives the same "access denied" for a folder standing at `path`: only a
        // folder that refuses a new name is a refusal.
        bool refused = GetLastError() == ERROR_ACCESS_DENIED &&
                       GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
        return refused ? NewFile::Refused : NewFile::Failed;
    }
    return writeSyncClose(file, bytes) ? NewFile::Written : NewFile::Failed;
}

bool overwriteInPlace(const std::filesystem::path& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    return file != INVALID_HANDLE_VALUE && writeSyncClose(file, bytes);
}

bool renameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

unsigned long processId() { return GetCurrentProcessId(); }
#else
// Writes the whole of `bytes` to `fd`, flushes it to the disk and closes it.
bool writeSyncClose(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

NewFile writeNewFile(const std::filesystem::path& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno == EACCES || errno == EPERM ? NewFile::Refused : NewFile::Failed;
    return writeSyncClose(fd, bytes) ? NewFile::Written : NewFile::Failed;
}

bool overwriteInPlace(const std::filesystem::path& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);  // never creates
    return fd >= 0 && writeSyncClose(fd, bytes);
}

bool renameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

unsigned long processId() { return static_cast<unsigned long>(::getpid()); }
#endif

NewFileWriter newFileWriter = writeNewFile;

}  // namespace

void setNewFileWriter(NewFileWriter writer) { newFileWriter = writer ? writer : writeNewFile; }

bool replaceFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::path temporary = path;
    temporary += ".tmp" + std::to_string(processId());
    NewFile created = newFileWriter(temporary, bytes);
    if (created == NewFile::Written && renameOver(temporary, path)) return true;
    std::error_code ignored;
    if (created != NewFile::Refused) {
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    // The folder takes no new file: the settings file is rewritten where it stands, so that
    // the choice is still remembered (a crash in the middle may leave it short).
    return std::filesystem::is_regular_file(path, ignored) && overwriteInPlace(path, bytes);
}

}  // namespace tabulon::settings
