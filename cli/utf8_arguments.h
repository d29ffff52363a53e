#pragma once
// The command line as UTF-8 texts, whatever the platform hands a program: Linux passes the
// bytes as typed (UTF-8 under every usual locale); Windows passes `argv` in the ANSI code
// page, which cannot hold most folder names, so there the arguments come from the wide
// command line.

#include <string>
#include <vector>

namespace tabulon::cli {

class Utf8Arguments {
  public:
    Utf8Arguments(int argc, char** argv);

    int count() const { return static_cast<int>(pointers_.size()) - 1; }
    char** values() { return pointers_.data(); }

  private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;  // into texts_, ended by a null pointer as argv is
};

}  // namespace tabulon::cli
