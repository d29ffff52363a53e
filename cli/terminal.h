#pragma once
// The one platform difference of tabulon-convert's output: whether stderr is a terminal, where
// the progress is one line updated in place.

namespace tabulon::cli {

bool stderrIsTerminal();

}  // namespace tabulon::cli
