#pragma once
// A failure that ends a converter run, with the text of the box the user is shown, and how a
// run ended. Deep helpers throw RunFailure; the run catches it once, shows the box and ends.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "messages.h"

namespace tabulon {

class RunHost;

class RunFailure : public std::runtime_error {
  public:
    // `cause` is the system's or the reader's own words where the box's text leaves them out.
    explicit RunFailure(std::string text, std::string cause = {});
    const std::string& text() const { return text_; }
    const std::string& cause() const { return cause_; }
    // The text with the cause where it is not already in it, as a run log records it.
    std::string textWithCause() const { return withSystemCause(text_, cause_); }

  private:
    std::string text_;
    std::string cause_;
};

// How a converter run ended.
struct RunOutcome {
    bool complete = false;       // every listed file done and the end message shown
    std::int64_t converted = 0;  // files converted in this run
};

// Runs a converter's run: `run` counts the files it converts into the outcome and returns true
// when it came to its end message, false when it ended early without a failure (the user said
// no). A RunFailure thrown out of it ends the run with its "Err Message:" box.
RunOutcome runUntilFailure(RunHost& host, const std::function<bool(RunOutcome&)>& run);

}  // namespace tabulon
