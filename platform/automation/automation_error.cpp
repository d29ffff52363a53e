#include "automation.h"

namespace tabulon::automation {

static std::string joined(const std::string& ourMessage, const std::string& systemMessage) {
    return systemMessage.empty() ? ourMessage : ourMessage + ": " + systemMessage;
}

AutomationError::AutomationError(Failure failure, const std::string& ourMessage,
                                 const std::string& systemMessage)
    : std::runtime_error(joined(ourMessage, systemMessage)), failure_(failure) {}

}  // namespace tabulon::automation
