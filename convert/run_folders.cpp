#include "run_folders.h"

#include <optional>
#include <system_error>

#include "pellkit.h"
#include "run_common.h"
#include "run_failure.h"

namespace tabulon {

namespace fs = std::filesystem;

namespace {

// What follows the two leading separators of a UNC path ("\\server\share\in") on Windows;
// nothing for any other path. libstdc++ reads no root name in a UNC path: its lexically_normal
// would join the two separators into one and leave a path on the current drive.
std::optional<fs::path> uncRest(const fs::path& path) {
#ifdef _WIN32
    const fs::path::string_type& text = path.native();
    auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (text.size() > 2 && separator(text[0]) && separator(text[1]) && !separator(text[2]))
        return fs::path(text.substr(2));
#else
    (void)path;
#endif
    return std::nullopt;
}

// "/a/b/" normalises to "/a/b/" (an empty last part); a root keeps one separator ("///"
// normalises to itself).
fs::path withoutTrailingSeparator(fs::path path) {
    if (path.has_root_directory() && !path.has_relative_path())
        return path.root_name() += fs::path::string_type(1, fs::path::preferred_separator);
    if (!path.has_filename() && path != path.root_path()) path = path.parent_path();
    return path;
}

// The input's path below `folder` (both normalised lexically), or empty when it does not lie
// strictly inside it.
fs::path pathBelow(const fs::path& input, const fs::path& folder) {
    const std::optional<fs::path> inputRest = uncRest(input), folderRest = uncRest(folder);
    if (inputRest.has_value() != folderRest.has_value()) return {};
    fs::path relative =
        inputRest ? inputRest->lexically_normal().lexically_relative(folderRest->lexically_normal())
                  : input.lexically_normal().lexically_relative(folder);
    if (relative.empty() || relative == "." || *relative.begin() == "..") return {};
    return relative;
}

}  // namespace

fs::path normalFolder(const fs::path& folder) {
    if (std::optional<fs::path> rest = uncRest(folder)) {
        fs::path unc(fs::path::string_type(2, fs::path::preferred_separator));
        return unc += withoutTrailingSeparator(rest->lexically_normal()).native();
    }
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    if (ec) absolute = folder;
    return withoutTrailingSeparator(absolute.lexically_normal());
}

RunFolders absoluteFolders(const std::string& sourceFolder, const std::string& saveFolder) {
    return {normalFolder(fsPath(sourceFolder)), normalFolder(fsPath(saveFolder))};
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
    const bool saveInside =
        !pathBelow(folders.save, folders.source).empty() || !pathBelow(save, source).empty();
    return pellkit::get_files_list(utf8Text(folders.source), extensions,
                                   saveInside ? utf8Text(folders.save) : std::string());
}

}  // namespace tabulon
