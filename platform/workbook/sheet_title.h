#pragma once
// Excel's rules for a sheet's title.

#include <optional>
#include <string>
#include <string_view>

namespace tabulon::workbook {

inline constexpr std::size_t kMaxSheetTitleCharacters = 31;

// Why Excel would refuse title (UTF-8) as a sheet's title, or nothing when it is fine: longer
// than 31 characters, one of : \ / ? * [ ], an apostrophe first or last, or a character that
// the workbook's XML cannot hold. An empty title is not checked here (the writer's default).
std::optional<std::string> sheetTitleProblem(std::string_view title);

}  // namespace tabulon::workbook
