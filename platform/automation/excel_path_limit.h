#pragma once
// Excel's limits on a path it opens or saves (KB 213983, 131464): at most 218 characters, and no
// "[" or "]" (which it reads as a reference to another workbook). A path past them is refused
// before the call, since Excel would fail it with a misleading message, or prompt.

#include <cstddef>
#include <optional>
#include <string>

namespace tabulon::automation {

inline constexpr std::size_t kExcelPathLimit = 218;

// Why Excel cannot take the UTF-8 `path` (naming the path and the limit), or nothing when it
// can. Characters are counted as Windows counts them, in UTF-16 units.
std::optional<std::string> excelPathRefusal(const std::string& path);

}  // namespace tabulon::automation
