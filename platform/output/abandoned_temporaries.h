#pragma once
// Temporaries that a killed run left behind (kill -9, a power cut, a crash: no handler ran to
// remove them). Each temporary's name records the process that made it; a later run into the
// same folder removes those whose process has ended on this machine. A temporary of a run
// still in work, of another machine or of an older name form stays.

#include <filesystem>
#include <vector>

namespace tabulon::output {

// Removes the abandoned temporaries directly in `folder` (not below it); returns the paths
// removed. A folder that cannot be listed, or a file that cannot be removed, is left as it is.
std::vector<std::filesystem::path> removeAbandonedTemporaries(const std::filesystem::path& folder);

}  // namespace tabulon::output
