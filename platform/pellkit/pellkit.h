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

// Every file under `folderText` (sub-folders included) whose extension is one of `extensions`
// (without the dot, any letter case). Each item is `folderText` exactly as passed, a path
// separator (unless the text already ends with one) and the file's path relative to it.
// Order: a folder's files by name, then its sub-folders by name, depth first. Office lock
// files ("~$...") are left out and links to folders are not followed. A sub-folder that is the
// folder `leftOutFolder` names (the same folder on disk, however spelled) is not entered; an
// empty text leaves nothing out. Throws ListError.
PELLKIT_EXPORT std::vector<std::string> get_files_list(const std::string& folderText,
                                                       const std::vector<std::string>& extensions,
                                                       const std::string& leftOutFolder = {});

// True when `name` holds a character that a worksheet name may not: : \ / ? * [ ]
PELLKIT_EXPORT bool include_excel_illegal_character(const std::string& name);

}  // namespace tabulon::pellkit
