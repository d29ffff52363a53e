#pragma once
// The two folders of a run, made absolute and normalised once at its start, and what follows
// from them: the output path that mirrors an input under the save folder, and the listing of
// the inputs.

#include <filesystem>
#include <string>
#include <vector>

namespace tabulon {

struct RunFolders {
    std::filesystem::path source;
    std::filesystem::path save;
};

// The folder made absolute against the working directory and normalised: "." and ".." parts
// resolved, repeated separators joined, no trailing separator except on a root ("/", "E:\").
std::filesystem::path normalFolder(const std::filesystem::path& folder);

// Both folder texts (UTF-8) through normalFolder.
RunFolders absoluteFolders(const std::string& sourceFolder, const std::string& saveFolder);

// save / (the input relative to source), joined on whole path components. An input that is not
// inside the source folder after normalising throws RunFailure naming it and the folder.
std::filesystem::path mirroredPath(const std::filesystem::path& input, const RunFolders& folders);

// The files under the source folder whose extension is one of `extensions` (as
// pellkit::get_files_list lists them), leaving out the save folder's subtree when the save
// folder lies inside the source folder, so that a run never reads its own outputs. Throws
// pellkit::ListError.
std::vector<std::string> listInputs(const RunFolders& folders,
                                    const std::vector<std::string>& extensions);

}  // namespace tabulon
