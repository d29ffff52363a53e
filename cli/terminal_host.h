#pragma once
// The converters' host in a terminal: progress and messages on stderr, questions answered by
// the command line's flags.

#include <string>

#include "run_host.h"

namespace tabulon::cli {

class TerminalHost : public RunHost {
  public:
    // `answerYes` is the fixed answer to every yes/no question of the run.
    explicit TerminalHost(bool answerYes = false) : answerYes_(answerYes) {}

    void setStatus(const std::string& text) override;
    void showMessage(const std::string& title, const std::string& text) override;
    bool askYesNo(const std::string& title, const std::string& text) override;

  private:
    bool answerYes_;
};

}  // namespace tabulon::cli
