#pragma once
// The output names one run has taken. Two outputs of a run never share a name: the later one
// gets "_2", "_3", ... before its extension. An output never takes the name of another input
// of the run either (with the save folder as the source folder, a.xls must not replace a.xlsx
// before a.xlsx is converted). A file that existed before the run is no collision: a rerun
// overwrites its own earlier outputs.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace tabulon {

class RunOutputs {
  public:
    // `inputs`: every input path of the run, as listed.
    explicit RunOutputs(const std::vector<std::string>& inputs);

    // The path the output of `input` is written to: `wanted`, or the first of wanted's stem +
    // "_2", "_3", ... + extension that is free. The path is taken from then on. `wanted` may be
    // the input itself (a workbook rewritten in place).
    std::filesystem::path claim(const std::filesystem::path& wanted,
                                const std::filesystem::path& input);

  private:
    bool isFree(const std::filesystem::path& candidate, const std::filesystem::path& input) const;

    std::set<std::filesystem::path::string_type> inputs_;
    std::set<std::filesystem::path::string_type> taken_;
};

// Two paths name the same file when their keys are equal: letter case is ignored on Windows,
// whose file systems ignore it, and kept elsewhere.
std::filesystem::path::string_type pathKey(const std::filesystem::path& path);

}  // namespace tabulon
