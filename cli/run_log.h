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

    // The system's words for the first record that could not be written, empty while none
    // failed.
    const std::string& failure() const { return failure_; }

  private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::string failure_;
};

}  // namespace tabulon::cli
