#pragma once
// tabulon-convert run as a child process, for tests that interrupt a conversion or run two at
// once: started without waiting, watched, signalled, and its end collected.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tabulon::testdoubles {

class ChildConversion {
  public:
    // Starts `tabulon-convert command source save options...` with stderr silenced.
    ChildConversion(const std::string& command, const std::filesystem::path& source,
                    const std::filesystem::path& save,
                    const std::vector<std::string>& options = {});
    // Kills a child still running.
    ~ChildConversion();
    ChildConversion(const ChildConversion&) = delete;
    ChildConversion& operator=(const ChildConversion&) = delete;

    // True while the child has not ended (its end is collected when it has).
    bool running();
    void signal(int signalNumber) const;
    // The process id of tabulon-convert.
    pid_t pid() const { return pid_; }
    // Waits for the end; the raw wait status.
    int wait();

  private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

// The files under a folder, by their path relative to it.
std::vector<std::string> filesUnder(const std::filesystem::path& folder);

// True for the name of an output's temporary (output::isTemporaryName).
bool isTemporaryName(const std::filesystem::path& path);

}  // namespace tabulon::testdoubles
