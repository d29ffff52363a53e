#pragma once
// The settings writer's edit of the file's bytes: one key set, every other byte kept.

#include <optional>
#include <string>

namespace tabulon::settings {

// `content` (GBK bytes) with `key` set to `value`. The line that carries the first
// occurrence of "key=" (found at character boundaries, as the reader finds it after
// decoding) keeps everything up to the separator and gets the new value up to its line end;
// without an occurrence a new line "key=value" is appended, in the file's own line-end style.
// Empty when the value could not be read back as it is: it holds a line end or "key=".
std::optional<std::string> setIniValue(const std::string& content, const std::string& key,
                                       const std::string& value);

}  // namespace tabulon::settings
