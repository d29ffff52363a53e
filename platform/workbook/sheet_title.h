#pragma once
// Excel's rule for a sheet's title: the one rule that the command line and the window check a
// fixed sheet name against before anything is created, and that the writer holds to.

#include <optional>
#include <string_view>

#include "base/cell_grid.h"

namespace tabulon::workbook {

enum class SheetTitleProblem {
    NotUtf8,           // not valid UTF-8 (a name typed in another encoding, such as GBK)
    IllegalCharacter,  // one of : \ / ? * [ ]
    TooLong,           // more than 31 characters, counted in UTF-16 units as Excel counts them
    Apostrophe,        // an apostrophe first or last
    ControlCharacter,  // a control character, U+FFFE or U+FFFF, which the workbook cannot hold
};

// Why Excel would refuse title (UTF-8) as a sheet's title, or nothing when it is fine. An
// empty title is not checked here (the writer's default).
std::optional<SheetTitleProblem> sheetTitleProblem(std::string_view title);

// The problem in words, for the writer's error ("holds a control character").
const char* sheetTitleProblemText(SheetTitleProblem problem);

}  // namespace tabulon::workbook
