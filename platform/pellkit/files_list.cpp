#include <algorithm>
#include <filesystem>
#include <system_error>

#include "pellkit.h"

#include "path_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace tabulon::pellkit {
namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool isSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

// "a/out/" as "a/out": Windows finds no file by a name that ends in a separator, so the
// folder would never compare equal to itself.
fs::path withoutTrailingSeparator(fs::path path) {
    if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return path;
}

// Why `path` could not be read: the system's words, or on Windows the length limit once the
// path is past it, where the system's words would blame a missing file.
std::string causeFor([[maybe_unused]] const fs::path& path, const std::error_code& ec) {
#ifdef _WIN32
    constexpr std::size_t kMaxPath = 260;  // MAX_PATH, which names without "\\?\" must keep under
    if (path.native().size() >= kMaxPath) return "路径超过260个字符";
#endif
    return ec.message();
}

// Windows marks a few folders of its own hidden and system (a drive's "System Volume
// Information" and "$RECYCLE.BIN", which the user may not read); Explorer does not show them.
bool isHiddenSystemFolder([[maybe_unused]] const fs::path& folder) {
#ifdef _WIN32
    constexpr DWORD kBoth = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & kBoth) == kBoth;
#else
    return false;
#endif
}

class Lister {
  public:
    Lister(const std::vector<std::string>& extensions, const std::string& leftOutFolder,
           std::vector<UnreadablePath>* unreadable)
        : leftOut_(withoutTrailingSeparator(files::pathFromUtf8(leftOutFolder))),
          unreadable_(unreadable) {
        // Appended rather than "." + text: GCC 12 at -O3 reports a false -Wrestrict overlap
        // for the prepend.
        for (const auto& e : extensions)
            extensions_.push_back(std::string(1, '.').append(lowerAscii(e)));
    }

    // Lists `folder` into `out`; `top` for the folder the listing starts at, which must be read.
    void walk(const fs::path& folder, const std::string& prefix, std::vector<std::string>& out,
              bool top) {
        std::vector<fs::path> files, folders;
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec) return unreadable(folder, ec, top);
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            const fs::directory_entry& entry = *it;
            const fs::path name = entry.path().filename();
            // An entry whose kind cannot be told could be a workbook or a folder of them:
            // leaving it out would lose it without a word (under Wine, for one, every path
            // longer than 260 characters ends up here).
            fs::file_status status = entry.symlink_status(ec);
            if (ec) {
                unreadable(entry.path(), ec, false);
                ec.clear();
                continue;
            }
            if (fs::is_symlink(status)) {
                // A link to nothing holds nothing; a link to a folder is not followed, since
                // the tree could loop back on itself.
                status = entry.status(ec);
                if (ec || fs::is_directory(status)) {
                    ec.clear();
                    continue;
                }
            }
            if (fs::is_directory(status))
                folders.push_back(name);
            else if (fs::is_regular_file(status) && wanted(name))
                files.push_back(name);
        }
        // The listing broke off: what was read of the folder is kept, and the folder named.
        if (ec) unreadable(folder, ec, top);
        std::sort(files.begin(), files.end());
        std::sort(folders.begin(), folders.end());
        for (const auto& f : files) out.push_back(prefix + files::utf8FromPath(f));
        for (const auto& d : folders)
            if (!isLeftOut(folder / d) && !isHiddenSystemFolder(folder / d))
                walk(folder / d, prefix + files::utf8FromPath(d) + kSeparator, out, false);
    }

  private:
    bool wanted(const fs::path& name) const {
        std::string text = files::utf8FromPath(name);
        if (text.rfind("~$", 0) == 0) return false;  // Office's lock file of an open workbook
        // An output's temporary in work (".~a.xlsx.0123abcd.xlsx") or LibreOffice's lock file.
        if (text.rfind(".~", 0) == 0) return false;
        std::string ext = lowerAscii(files::utf8FromPath(name.extension()));
        return std::find(extensions_.begin(), extensions_.end(), ext) != extensions_.end();
    }

    // Records a part that cannot be read, or throws where it may not be left out.
    void unreadable(const fs::path& path, const std::error_code& ec, bool top) {
        if (top || unreadable_ == nullptr)
            throw ListError(files::utf8FromPath(path), causeFor(path, ec));
        unreadable_->push_back({files::utf8FromPath(path), causeFor(path, ec)});
    }

    bool isLeftOut(const fs::path& folder) const {
        std::error_code ec;
        return !leftOut_.empty() && fs::equivalent(folder, leftOut_, ec);
    }

    fs::path leftOut_;
    std::vector<UnreadablePath>* unreadable_;
    std::vector<std::string> extensions_;
};

}  // namespace

ListError::ListError(std::string folder, std::string cause)
    : std::runtime_error(folder + ": " + cause),
      folder_(std::move(folder)),
      cause_(std::move(cause)) {}

std::vector<std::string> get_files_list(const std::string& folderText,
                                        const std::vector<std::string>& extensions,
                                        const std::string& leftOutFolder,
                                        std::vector<UnreadablePath>* unreadable) {
    std::string prefix = folderText;
    if (prefix.empty() || !isSeparator(prefix.back())) prefix += kSeparator;
    std::vector<std::string> out;
    Lister(extensions, leftOutFolder, unreadable)
        .walk(files::pathFromUtf8(folderText), prefix, out, true);
    return out;
}

}  // namespace tabulon::pellkit
