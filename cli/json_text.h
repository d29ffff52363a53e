#pragma once
// JSON string literals for the run log.

#include <string>
#include <string_view>

namespace tabulon::cli {

// `text` as a quoted JSON string. Valid UTF-8 is kept as it is; '"', '\\' and the control
// characters are escaped; a byte that starts no valid UTF-8 character (a Linux file name may
// hold any bytes) becomes the escape of the lone surrogate U+DC00 plus that byte, as Python's
// "surrogateescape" reads it, so that the byte can be told apart and recovered.
std::string jsonString(std::string_view text);

}  // namespace tabulon::cli
