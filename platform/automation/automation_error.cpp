/*
 * Builds the exception that every backend throws, fixing its text, failure kind and flags at
 * construction.
 */
#include "automation.h"

namespace tabulon::automation {

// Without a system message the colon is left out, so the text never ends in ": ".
static std::string joined(const std::string& ourMessage, const std::string& systemMessage) {
    return systemMessage.empty() ? ourMessage : ourMessage + ": " + systemMessage;
}

AutomationError::AutomationError(Failure failure, const std::string& ourMessage,
                                 const std::string& systemMessage, bool applicationStopped,
                                 output::WriteFault writeFault)
    : std::runtime_error(joined(ourMessage, systemMessage)),
      failure_(failure),
      applicationStopped_(applicationStopped),
      writeFault_(writeFault) {}

}  // namespace tabulon::automation
