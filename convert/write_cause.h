#pragma once
// The line that tells the user why an output could not be written, under the message of the
// step that failed: "磁盘已满", "没有写入权限", or the system's own message.

#include <string>

#include "output_error.h"

namespace tabulon {

std::string writeCauseText(output::WriteFault fault, const std::string& systemMessage);

// The message, then the cause on a line of its own.
std::string withWriteCause(const std::string& message, output::WriteFault fault,
                           const std::string& systemMessage);

}  // namespace tabulon
