#pragma once
// The platform differences of tabulon-convert's output: whether stderr is a terminal, where
// the progress is one line updated in place, and that terminal's width.

#include <cstddef>

namespace tabulon::cli {

bool stderrIsTerminal();

// The columns of the terminal (or console window) stderr shows on; 80 when it cannot be told.
std::size_t stderrColumns();

}  // namespace tabulon::cli
