#pragma once
// Work done as a plain user, whom folder permissions bind (they do not bind root, as which
// tests often run): in a child process that drops to "nobody" when it is root. POSIX only.

#include <functional>
#include <string>

namespace tabulon::testdoubles {

// The text that `work` returns in that child process ("no child" when none could be made).
std::string asPlainUser(const std::function<std::string()>& work);

}  // namespace tabulon::testdoubles
