#pragma once
// tabulon-convert's --log FILE: one JSON object per line for each input, written and flushed as
// the input ends, so that a script can check a batch while it runs and after it stopped:
//   {"input":"/in/a.csv","outputs":["/out/a.xlsx"],"status":"ok","cause":null,"rows":2,
//    "seconds":0.004}

#include <cstdio>
#include <memory>
#include <string>

#include "run_host.h"

namespace tabulon::cli {

class RunLog {
  public:
    // Creates (or empties) the file; throws std::runtime_error with the system's cause.
    explicit RunLog(const std::string& path);

    void write(const std::string& input, const FileEnd& end, double seconds);

  private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> file_;
};

// The status word of the log: ok, skipped or failed.
const char* statusWord(FileStatus status);

}  // namespace tabulon::cli
