// Writes tabulon-convert's manual page and bash completion from its option definitions:
//   tabulon-convert-docs MANUAL_PAGE COMPLETION

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

#include "command_docs.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tabulon-convert-docs MANUAL_PAGE COMPLETION\n");
        return 2;
    }
    const auto set = tabulon::cli::makeCommandSet();
    // Both texts are complete before the first file is opened, so an exception while making them
    // leaves the old files alone.
    const std::pair<const char*, std::string> files[] = {
        {argv[1], tabulon::cli::manPage(*set)},
        {argv[2], tabulon::cli::bashCompletion(*set)},
    };
    for (const auto& [path, text] : files) {
        // Binary mode keeps "\n" as it is on Windows.
        std::ofstream out(path, std::ios::binary);
        out << text;
        // Closing writes out what is still buffered, so a late write error shows in the test
        // below.
        out.close();
        if (!out) {
            std::fprintf(stderr, "tabulon-convert-docs: cannot write %s\n", path);
            return 1;
        }
    }
    return 0;
}
