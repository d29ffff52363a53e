#pragma once
// A streaming strict decoder whose encoding may be settled only once the file shows it: ASCII
// bytes pass through unchanged (they read the same in every candidate) until the first
// non-ASCII byte; there a window of the bytes that follow (window_detect.h) chooses the
// reading, which then decodes the window and the rest. So a file that is ASCII for 512 MB and
// Big5 after that is read once, and its detection costs one window's look.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "codec.h"

namespace tabulon::text {

// What one reading of a file decodes it as.
struct ReadingPlan {
    // The encoding from the first byte on, when known; empty to choose at the window.
    std::string encoding;
    // What the window may choose among (window_detect.h), and the first bytes' guess that
    // weighs in; used only when encoding is empty.
    std::vector<std::string> allowed = {};
    std::string preferred = {};
    // Text of a legacy double-byte reading that turns out to hold Private Use characters
    // beyond the window is refused (ImplausibleReading) rather than taken.
    bool watchPrivateUse = false;

    // This encoding exactly, nothing watched: a chosen --encoding.
    static ReadingPlan exactly(std::string encoding);
};

// The plan for a file whose encoding is detected: the first bytes' guess when it settles the
// question, else the window's choice among every candidate but those whose reading of this
// file already failed.
ReadingPlan detectedPlan(std::string_view firstBytes, const std::vector<std::string>& failed);

// The plan for the second reading of a file whose chosen encoding failed: GB18030 (code page
// 936's lone 0x80 included), where its reading is clean and plausible.
ReadingPlan gb18030FallbackPlan();

// A reading that failed otherwise than by its bytes (a row too long for a sheet once read in
// this encoding); with the encoding empty (only ASCII read), no other reading does better.
struct ReadingFailed {
    std::string encoding;
};

// Reads a file by whole readings until one succeeds: a detected file (no `chosen` encoding)
// by detectedPlan with every failed encoding left out, a chosen one in that encoding exactly
// and then by gb18030FallbackPlan. `read` reads the whole file by a plan and throws
// DecodeError (ImplausibleReading included), NoPlausibleReading or ReadingFailed for a
// reading that fails. Nothing when one succeeded, else the encodings tried, in order.
std::optional<std::vector<std::string>> readUntilClean(
    std::string_view firstBytes, const std::optional<std::string>& chosen,
    const std::function<void(const ReadingPlan&)>& read);

// No candidate reads the window cleanly.
struct NoPlausibleReading : std::runtime_error {
    explicit NoPlausibleReading(std::vector<std::string> triedEncodings);
    std::vector<std::string> tried;
};

// A reading taken at the window yields Private Use characters further on.
struct ImplausibleReading : DecodeError {
    ImplausibleReading(std::string encodingName, std::uint64_t offset);
};

class DetectingDecoder {
  public:
    // Throws UnknownEncoding for a plan's encoding that the codec does not know.
    explicit DetectingDecoder(ReadingPlan plan);

    // Appends the UTF-8 text of the complete characters of bytes to out. Throws DecodeError,
    // ImplausibleReading, NoPlausibleReading.
    void decode(std::string_view bytes, std::string& out);
    // Ends the input, deciding on what was seen when the window is still open.
    void finish(std::string& out);

    // The encoding in use; empty while only ASCII has been read.
    std::string encodingName() const;

  private:
    void decide(bool endsWithFile, std::string& out);
    void feed(std::string_view bytes, std::string& out);

    ReadingPlan plan_;
    std::optional<Decoder> decoder_;
    bool watching_ = false;
    std::uint64_t fed_ = 0;  // bytes given to decoder_, or passed through before the window
    std::string held_;       // the file's first byte, while the second is to come
    bool collecting_ = false;
    std::string window_;
    std::size_t windowHighBytes_ = 0;
};

}  // namespace tabulon::text
