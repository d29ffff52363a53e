#include "run_outputs.h"

#include "run_common.h"

#ifdef _WIN32
#include <cwctype>
#endif

namespace tabulon {

namespace fs = std::filesystem;

fs::path::string_type pathKey(const fs::path& path) {
    fs::path::string_type key = path.lexically_normal().native();
#ifdef _WIN32
    for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
#endif
    return key;
}

RunOutputs::RunOutputs(const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) inputs_.insert(pathKey(fsPath(input)));
}

bool RunOutputs::isFree(const fs::path& candidate, const fs::path& input) const {
    const fs::path::string_type key = pathKey(candidate);
    if (taken_.count(key)) return false;
    return !inputs_.count(key) || key == pathKey(input);
}

fs::path RunOutputs::claim(const fs::path& wanted, const fs::path& input) {
    fs::path chosen = wanted;
    for (int number = 2; !isFree(chosen, input); ++number) {
        fs::path name = wanted.stem();
        name += fsPath(std::string(1, '_').append(std::to_string(number)));
        name += wanted.extension();
        chosen = wanted.parent_path() / name;
    }
    taken_.insert(pathKey(chosen));
    return chosen;
}

}  // namespace tabulon
