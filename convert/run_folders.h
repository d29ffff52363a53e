#pragma once
// The two folders of a run, made absolute and normalised once at its start, and what follows
// from them: the output path that mirrors an input under the save folder, and the listing of
// the inputs.

#include <filesystem>
#include <string>
#include <vector>

namespace tabulon {

class RunHost;

struct RunFolders {
    std::filesystem::path source;
    std::filesystem::path save;
};

// The folder made absolute against the working directory and normalised: "." and ".." parts
// resolved, repeated separators joined, no trailing separator except on a root ("/", "E:\").
std::filesystem::path normalFolder(const std::filesystem::path& folder);

// Both folders through normalFolder.
RunFolders absoluteFolders(const std::filesystem::path& sourceFolder,
                           const std::filesystem::path& saveFolder);

// save / (the input relative to source), joined on whole path components. An input that is not
// inside the source folder after normalising throws RunFailure naming it and the folder.
std::filesystem::path mirroredPath(const std::filesystem::path& input, const RunFolders& folders);

// The inputs of a run: `inputs` when there are any, else the files under the source folder
// whose extension is one of `extensions` (as pellkit::get_files_list lists them), leaving out
// the save folder's subtree when the save folder lies inside the source folder, so that a run
// never reads its own outputs. A sub-folder that cannot be read is left out and told to the
// host (folderLeftOut); a source folder that cannot be read throws RunFailure.
std::vector<std::filesystem::path> runInputs(const std::vector<std::filesystem::path>& inputs,
                                             const RunFolders& folders,
                                             const std::vector<std::string>& extensions,
                                             RunHost& host);

}  // namespace tabulon
