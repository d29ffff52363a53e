/*
 * Turns a write fault into the cause shown to the user: fixed texts for a full disk or missing
 * permission, otherwise the caller's system message.
 */
#include "write_cause.h"

#include "messages.h"

namespace tabulon {

std::string writeCauseText(output::WriteFault fault, const std::string& systemMessage) {
    switch (fault) {
        case output::WriteFault::DiskFull:
            return kDiskFull;
        case output::WriteFault::NoPermission:
            return kNoWritePermission;
        case output::WriteFault::Other:
            break;
    }
    // An empty system message comes back empty, so withWriteCause then ends in a bare line break.
    return systemMessage;
}

std::string withWriteCause(const std::string& message, output::WriteFault fault,
                           const std::string& systemMessage) {
    return message + "\n" + writeCauseText(fault, systemMessage);
}

}  // namespace tabulon
