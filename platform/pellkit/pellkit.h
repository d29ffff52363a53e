#pragma once
// The support module: a thread starter, the folder lister and the worksheet-name check that the
// window and the converters share. Texts are UTF-8.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pellkit_global.h"

namespace tabulon::pellkit {

// Runs `work` on a new detached thread and returns at once.
PELLKIT_EXPORT void create_thread(std::function<void()> work);

// A folder of the tree that cannot be read.
class PELLKIT_EXPORT ListError : public std::runtime_error {
  public:
    ListError(std::string folder, std::string cause);
    const std::string& folder() const { return folder_; }
    const std::string& cause() const { return cause_; }

  private:
    std::string folder_;
    std::string cause_;
};

// A part of the tree that could not be read, left out of a listing: a sub-folder, or an entry
// whose kind the system could not tell.
struct UnreadablePath {
    std::string path;
    std::string cause;
};

// Every file under `folderText` (sub-folders included) whose extension is one of `extensions`
// (without the dot, any letter case). Each item is `folderText` exactly as passed, a path
// separator (unless the text already ends with one) and the file's path relative to it.
// Order: a folder's files by name, then its sub-folders by name, depth first. Office lock
// files ("~$...") are left out and links to folders are not followed. A sub-folder that is the
// folder `leftOutFolder` names (the same folder on disk, however spelled) is not entered; an
// empty text leaves nothing out. Sub-folders that Windows marks hidden and system (a drive's
// "System Volume Information", "$RECYCLE.BIN") are not entered, as Explorer does not show them.
// Where `unreadable` is given, a part below the folder that cannot be read is added to it and
// the rest is listed; otherwise, and always for the folder itself, it throws ListError.
PELLKIT_EXPORT std::vector<std::string> get_files_list(
    const std::string& folderText, const std::vector<std::string>& extensions,
    const std::string& leftOutFolder = {}, std::vector<UnreadablePath>* unreadable = nullptr);

// True when `name` holds a character that a worksheet name may not: : \ / ? * [ ]
PELLKIT_EXPORT bool include_excel_illegal_character(const std::string& name);

}  // namespace tabulon::pellkit
