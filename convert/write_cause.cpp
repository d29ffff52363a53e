/*
 * Words the cause of a failed write, with fixed texts for a full disk and missing permission, and
 * appends it to a message.
 */
#include "write_cause.h"

namespace tabulon {

std::string writeCauseText(output::WriteFault fault, const std::string& systemMessage) {
    switch (fault) {
        case output::WriteFault::DiskFull:
            return "磁盘已满";
        case output::WriteFault::NoPermission:
            return "没有写入权限";
        case output::WriteFault::Other:
            break;
    }
    // Other ends up here, as would a value without a case.
    return systemMessage;
}

std::string withWriteCause(const std::string& message, output::WriteFault fault,
                           const std::string& systemMessage) {
    return message + "\n" + writeCauseText(fault, systemMessage);
}

}  // namespace tabulon
