#include "run_common.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace tabulon {

static bool isExistingFolder(const std::filesystem::path& folder) {
    if (folder.empty() || folder == std::filesystem::path(".")) return false;
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec);
}

bool checkFolders(const std::filesystem::path& sourceFolder,
                  const std::filesystem::path& saveFolder, RunHost& host) {
    if (!isExistingFolder(sourceFolder)) {
        host.showMessage(kErrTitle, kSourceFolderMissing);
        return false;
    }
    if (!isExistingFolder(saveFolder)) {
        host.showMessage(kErrTitle, kSaveFolderMissing);
        return false;
    }
    return true;
}

std::string formatSeconds(double seconds) {
    // printf rounds the exact binary value correctly (ties to even), as a decimal round does.
    char fixed[64];
    std::snprintf(fixed, sizeof fixed, "%.2f", seconds);
    double rounded = std::strtod(fixed, nullptr);
    char shortest[64];
    auto [end, ec] = std::to_chars(shortest, shortest + sizeof shortest, rounded);
    std::string text(shortest, ec == std::errc() ? end : shortest);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string endMessage(long long count, double seconds) {
    return "成功转换" + std::to_string(count) + "个文件，耗时" + formatSeconds(seconds) + "秒!";
}

}  // namespace tabulon
