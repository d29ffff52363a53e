#pragma once
// Putting a workbook that an office saved into a staging folder at its place.

#include <filesystem>

#include "automation.h"

namespace tabulon::automation {

// Moves a file saved in the staging folder to its place, replacing what is there; a move
// across file systems copies into a hidden file beside the target first, so the target is
// never left half-written. Throws AutomationError (Failure::Save).
void moveIntoPlace(const std::filesystem::path& staged, const std::filesystem::path& target);

}  // namespace tabulon::automation
