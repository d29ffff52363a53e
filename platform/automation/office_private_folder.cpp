/*
 * Makes a uniquely named folder with a staging subfolder and deletes the whole tree at the end,
 * ignoring errors there. The profile folder is only named, not created.
 */
#include "office_private_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "automation.h"
#include "ended_run_folders.h"
#include "office_protocol.h"
#include "path_text.h"
#include "process_end.h"

namespace tabulon::automation {

namespace fs = std::filesystem;

OfficePrivateFolder::OfficePrivateFolder() {
    const output::WorkInCreation creating;
    std::string pattern = files::utf8FromPath(fs::temp_directory_path() / privateFolderPattern());
    // mkdtemp writes the chosen name into pattern itself, so path_ can be taken from it only
    // afterwards.
    if (!mkdtemp(pattern.data()))
        throw AutomationError(Failure::StartFailed, "cannot create a private office folder",
                              std::strerror(errno));
    path_ = files::pathFromUtf8(pattern);
    fs::create_directories(path_ / "staging");
}

OfficePrivateFolder::~OfficePrivateFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path OfficePrivateFolder::linkTo(const fs::path& input) const {
    std::string extension = files::utf8FromPath(input.extension());
    fs::path link =
        path_ / "staging" / fs::path("input" + (office::isUtf8(extension) ? extension : ""));
    std::error_code ec;
    fs::remove(link, ec);
    // The old link goes first because creating over an existing name fails. The target is made
    // absolute since a relative one would be resolved from the staging folder.
    fs::create_symlink(fs::absolute(input), link);
    return link;
}

}  // namespace tabulon::automation
