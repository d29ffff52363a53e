#pragma once
// The settings writer's edit of the file's bytes: one key set, every other byte kept.

#include <optional>
#include <string>

namespace tabulon::settings {

// `content` (GBK bytes) with `key` set to `value`. The line that carries the first
// occurrence of "key=" (found at character boundaries, as the reader finds it after
// decoding) keeps everything up to the separator and gets the new value up to its line end;
// without an occurrence a new line "key=value" is appended, in the file's own line-end style.
// Empty when the edit would change what the reader finds: the key would not read back as
// `value` (a line end or "key=" in it), or another key (one that starts a line of the file,
// srcpath or savepath) would read differently ("savepath=" in a srcpath value, ...).
std::optional<std::string> setIniValue(const std::string& content, const std::string& key,
                                       const std::string& value);

// What the settings reader finds for `key` in `content` (GBK bytes): the text after the first
// "key=" (at a character boundary) up to the next "key=" or line end; nothing when the key
// is absent.
std::optional<std::string> readIniValue(const std::string& content, const std::string& key);

}  // namespace tabulon::settings
