/*
 * Carries a failure's text and cause to one catch, which shows them through the host.
 */
#include "run_failure.h"

#include "run_host.h"

namespace tabulon {

RunFailure::RunFailure(std::string text, std::string cause)
    : std::runtime_error(text), text_(std::move(text)), cause_(std::move(cause)) {}

RunOutcome runUntilFailure(RunHost& host, const std::function<bool(RunOutcome&)>& run) {
    RunOutcome outcome;
    try {
        // A throw skips this assignment: complete stays false, while files already counted stay in
        // outcome.
        outcome.complete = run(outcome);
    } catch (const RunFailure& failure) {
        host.showFailure(kErrTitle, failure.text(), failure.cause());
    }
    return outcome;
}

}  // namespace tabulon
