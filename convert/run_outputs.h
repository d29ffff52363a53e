#pragma once
// The output names one run has written. Two outputs of a run never share a name: the later one
// gets "_2", "_3", ... before its extension. A file that existed before the run is no
// collision, an input included: a rerun overwrites its own earlier outputs.

#include <filesystem>
#include <set>

namespace tabulon {

class RunOutputs {
  public:
    // The path an output is written to: `wanted`, or the first of wanted's stem + "_2", "_3",
    // ... + extension that this run has not taken yet. The path is taken from then on.
    std::filesystem::path claim(const std::filesystem::path& wanted);

    // True when this run has already taken `path`.
    bool isTaken(const std::filesystem::path& path) const;

  private:
    std::set<std::filesystem::path::string_type> taken_;
};

// Two paths name the same file when their keys are equal: letter case is ignored on Windows,
// whose file systems ignore it, and kept elsewhere.
std::filesystem::path::string_type pathKey(const std::filesystem::path& path);

}  // namespace tabulon
