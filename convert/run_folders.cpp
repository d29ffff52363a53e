#include "run_folders.h"

#include <optional>
#include <system_error>

#include "messages.h"
#include "path_text.h"
#include "pellkit.h"
#include "run_common.h"
#include "run_failure.h"
#include "run_host.h"

namespace tabulon {

namespace fs = std::filesystem;

namespace {

// A path that libstdc++ cannot take apart on Windows, split into its leading text and the rest
// to work on: a UNC path ("\\server\share\in": libstdc++ reads no root name in it, and its
// lexically_normal would join the two separators into one and leave a path on the current
// drive) gives "\\" and "server\share\in"; a long-path name of a drive folder
// ("\\?\Z:\in") gives "\\?\" and "Z:\in". Nothing for any other path.
struct SplitPath {
    fs::path::string_type lead;
    fs::path rest;
};

std::optional<SplitPath> windowsPrefixed(const fs::path& path) {
#ifdef _WIN32
    const fs::path::string_type& text = path.native();
    auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (text.size() >= 6 && text.compare(0, 4, L"\\\\?\\") == 0 && text[5] == L':')
        return SplitPath{text.substr(0, 4), fs::path(text.substr(4))};
    if (text.size() > 2 && separator(text[0]) && separator(text[1]) && !separator(text[2]))
        return SplitPath{fs::path::string_type(2, fs::path::preferred_separator),
                         fs::path(text.substr(2))};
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
    const std::optional<SplitPath> inputSplit = windowsPrefixed(input),
                                   folderSplit = windowsPrefixed(folder);
    if (inputSplit.has_value() != folderSplit.has_value()) return {};
    if (inputSplit && inputSplit->lead != folderSplit->lead) return {};
    fs::path relative = inputSplit ? inputSplit->rest.lexically_normal().lexically_relative(
                                         folderSplit->rest.lexically_normal())
                                   : input.lexically_normal().lexically_relative(folder);
    if (relative.empty() || relative == "." || *relative.begin() == "..") return {};
    return relative;
}

}  // namespace

fs::path normalFolder(const fs::path& folder) {
    if (std::optional<SplitPath> split = windowsPrefixed(folder)) {
        fs::path prefixed(split->lead);
        return prefixed += withoutTrailingSeparator(split->rest.lexically_normal()).native();
    }
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    if (ec) absolute = folder;
    return withoutTrailingSeparator(absolute.lexically_normal());
}

RunFolders absoluteFolders(const fs::path& sourceFolder, const fs::path& saveFolder) {
    return {normalFolder(sourceFolder), normalFolder(saveFolder)};
}

fs::path mirroredPath(const fs::path& input, const RunFolders& folders) {
    fs::path relative = pathBelow(input, folders.source);
    if (relative.empty())
        throw RunFailure(
            notInSourceFolderText(files::utf8FromPath(input), files::utf8FromPath(folders.source)));
    return folders.save / relative;
}

std::vector<fs::path> runInputs(const std::vector<fs::path>& inputs, const RunFolders& folders,
                                const std::vector<std::string>& extensions, RunHost& host) {
    if (!inputs.empty()) return inputs;
    // Compared as the file system resolves them, so that a link to the save folder counts too.
    std::error_code ec;
    fs::path source = fs::weakly_canonical(folders.source, ec);
    if (ec) source = folders.source;
    fs::path save = fs::weakly_canonical(folders.save, ec);
    if (ec) save = folders.save;
    const bool saveInside =
        !pathBelow(folders.save, folders.source).empty() || !pathBelow(save, source).empty();
    std::vector<pellkit::UnreadablePath> unreadable;
    std::vector<std::string> listed;
    try {
        listed = pellkit::get_files_list(
            files::utf8FromPath(folders.source), extensions,
            saveInside ? files::utf8FromPath(folders.save) : std::string(), &unreadable);
    } catch (const pellkit::ListError& e) {
        throw RunFailure(folderFailureText(kSourceFolderUnreadable, e.folder(), e.cause()));
    }
    for (const pellkit::UnreadablePath& part : unreadable)
        host.folderLeftOut(part.path, part.cause);
    // The support module lists texts; the run carries paths.
    std::vector<fs::path> paths;
    paths.reserve(listed.size());
    for (const std::string& file : listed) paths.push_back(files::pathFromUtf8(file));
    return paths;
}

}  // namespace tabulon
