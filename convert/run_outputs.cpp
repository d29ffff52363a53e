/*
 * Hands out output paths that no earlier claim holds, comparing them by key; files already on disk
 * are not looked at.
 */
#include "run_outputs.h"

#include <string>

#include "path_text.h"
#include "run_common.h"

#ifdef _WIN32
#include <cwctype>
#endif

namespace tabulon {

namespace fs = std::filesystem;

fs::path::string_type pathKey(const fs::path& path) {
    fs::path::string_type key = path.lexically_normal().native();
#ifdef _WIN32
    // Windows paths that differ only in case get one key.
    for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
#endif
    return key;
}

bool RunOutputs::isTaken(const fs::path& path) const { return taken_.count(pathKey(path)) != 0; }

fs::path RunOutputs::claim(const fs::path& wanted) {
    fs::path chosen = wanted;
    // With out/a.csv and out/a_2.csv claimed, another claim of out/a.csv gives out/a_3.csv: each
    // try numbers the wanted stem afresh.
    for (int number = 2; isTaken(chosen); ++number) {
        fs::path name = wanted.stem();
        // Appended rather than "_" + text: GCC 12 at -O3 reports a false -Wrestrict overlap
        // for the prepend.
        name += files::pathFromUtf8(std::string(1, '_').append(std::to_string(number)));
        name += wanted.extension();
        chosen = wanted.parent_path() / name;
    }
    taken_.insert(pathKey(chosen));
    return chosen;
}

}  // namespace tabulon
