#pragma once
// The second look at a file whose first bytes left its encoding open: a wider window of the
// file, starting at its first non-ASCII byte, read in every candidate encoding. A reading is
// taken only when it decodes the window strictly and its characters look like text of that
// encoding: no Private Use or control characters, not mostly rare characters.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::text {

// The window: at least this many bytes from the first non-ASCII byte (or the rest of the
// file), and more, up to kWideWindowMaxBytes, while it holds fewer than
// kWideWindowHighBytes non-ASCII bytes (a few accented names in a long English list).
inline constexpr std::size_t kWideWindowBytes = std::size_t{64} << 10;
inline constexpr std::size_t kWideWindowMaxBytes = std::size_t{1} << 20;
inline constexpr std::size_t kWideWindowHighBytes = 256;

// Where the window lies in its file.
struct WindowPlace {
    bool atFileStart = false;    // it begins with the file's first byte (UTF-16 may be read)
    bool endsWithFile = false;   // the file ends with it (a cut last character is an error)
    std::string preferred = {};  // the guess from the file's first bytes, if any
};

// Every encoding the window is tried in, for the messages: utf-8, utf-16le, utf-16be,
// gb18030-cp936, big5, shift_jis, euc-jp, cp949, windows-1252, iso-8859-15, iso-8859-1.
const std::vector<std::string>& windowCandidates();

// The plausible readings of the window among the allowed encodings, best first: UTF-8 when
// valid, UTF-16 without a mark when its characters keep to the scripts of text, then the
// legacy readings by the share of their characters in their set's common core, uchardet's
// word on the window and the preferred guess adding weight; last, any other allowed encoding
// (a charset uchardet named for the first bytes) that decodes the window cleanly.
std::vector<std::string> plausibleReadings(std::string_view window, const WindowPlace& place,
                                           const std::vector<std::string>& allowed);

// True when a legacy double-byte reading's text must be watched for Private Use characters
// beyond its window (what Big5 read as GB18030, or damaged bytes, turn into).
bool watchesPrivateUse(std::string_view encoding);

// The name a message shows for an encoding ("gb18030" for our GB18030 reading).
std::string shownEncodingName(std::string_view encoding);

}  // namespace tabulon::text
