#include "run_folders.h"

#include <system_error>

#include "pellkit.h"
#include "run_common.h"
#include "run_failure.h"

namespace tabulon {

namespace fs = std::filesystem;

fs::path normalFolder(const fs::path& folder) {
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    if (ec) absolute = folder;
    fs::path normal = absolute.lexically_normal();
    // "/a/b/" normalises to "/a/b/" (an empty last part); a root keeps its separator.
    if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
    return normal;
}

RunFolders absoluteFolders(const std::string& sourceFolder, const std::string& saveFolder) {
    return {normalFolder(fsPath(sourceFolder)), normalFolder(fsPath(saveFolder))};
}

// The input's path below `folder`, or empty when it does not lie strictly inside it.
static fs::path pathBelow(const fs::path& input, const fs::path& folder) {
    fs::path relative = input.lexically_normal().lexically_relative(folder);
    if (relative.empty() || relative == "." || *relative.begin() == "..") return {};
    return relative;
}

fs::path mirroredPath(const fs::path& input, const RunFolders& folders) {
    fs::path relative = pathBelow(input, folders.source);
    if (relative.empty())
        throw RunFailure(kErrTitle, "文件不在源文件夹内:" + utf8Text(input) +
                                        "\n源文件夹:" + utf8Text(folders.source));
    return folders.save / relative;
}

std::vector<std::string> listInputs(const RunFolders& folders,
                                    const std::vector<std::string>& extensions) {
    // Compared as the file system resolves them, so that a link to the save folder counts too.
    std::error_code ec;
    fs::path source = fs::weakly_canonical(folders.source, ec);
    if (ec) source = folders.source;
    fs::path save = fs::weakly_canonical(folders.save, ec);
    if (ec) save = folders.save;
    const bool saveInside = !pathBelow(save, source).empty();
    return pellkit::get_files_list(utf8Text(folders.source), extensions,
                                   saveInside ? utf8Text(folders.save) : std::string());
}

}  // namespace tabulon
