#pragma once
// Why an output file could not be created, written or put in place: the kind of fault that
// the user is told in words of their own, and the system's message.

#include <stdexcept>
#include <string>

namespace tabulon::output {

enum class WriteFault {
    DiskFull,      // no space left (ENOSPC, EDQUOT; ERROR_DISK_FULL)
    NoPermission,  // the folder or file may not be written (EACCES, EPERM, EROFS; access denied)
    Other,         // anything else: the system's message says what
};

// A failed system call: its kind and the system's message.
struct SystemFailure {
    WriteFault fault = WriteFault::Other;
    std::string message;
    bool alreadyExists = false;  // the name was taken (a new file could not be created)
};

// The kind of an errno value, with the C library's message.
SystemFailure failureOfErrno(int errorNumber);

// The step of an output that failed.
enum class OutputStep {
    Create,      // the temporary could not be created beside the final name
    Write,       // writing, or the final write-back at closing
    PutInPlace,  // the rename onto the final name
};

class OutputError : public std::runtime_error {
  public:
    // what() is "path: cannot create|write|put in place: system message".
    OutputError(std::string filePath, OutputStep failedStep, SystemFailure failure);
    const std::string& path() const { return path_; }
    OutputStep step() const { return step_; }
    WriteFault fault() const { return failure_.fault; }
    const std::string& systemMessage() const { return failure_.message; }

  private:
    std::string path_;
    OutputStep step_;
    SystemFailure failure_;
};

}  // namespace tabulon::output
