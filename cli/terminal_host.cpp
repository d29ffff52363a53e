#include "terminal_host.h"

#include <cstdio>

namespace tabulon::cli {

void TerminalHost::setStatus(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

void TerminalHost::showMessage(const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s %s\n", title.c_str(), text.c_str());
}

bool TerminalHost::askYesNo(const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s %s %s\n", title.c_str(), text.c_str(), answerYes_ ? "yes" : "no");
    return answerYes_;
}

}  // namespace tabulon::cli
