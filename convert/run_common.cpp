#include "run_common.h"

#include <system_error>

#include "messages.h"
#include "run_failure.h"

namespace tabulon {

std::filesystem::path fsPath(const std::string& utf8) {
    std::u8string text(utf8.begin(), utf8.end());
    return std::filesystem::path(text);
}

std::string utf8Text(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

static bool isExistingFolder(const std::string& text) {
    if (text.empty() || text == ".") return false;
    std::error_code ec;
    return std::filesystem::is_directory(fsPath(text), ec);
}

void checkFolders(const std::string& sourceFolder, const std::string& saveFolder) {
    if (!isExistingFolder(sourceFolder)) throw RunFailure(kSourceFolderMissing);
    if (!isExistingFolder(saveFolder)) throw RunFailure(kSaveFolderMissing);
}

}  // namespace tabulon
