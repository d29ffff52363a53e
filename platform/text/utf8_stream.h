#pragma once
// Validation of UTF-8 that arrives in chunks: complete, valid characters pass through in
// runs; a character cut at a chunk's end waits for the next chunk. Surrogates, overlong forms
// and code points above U+10FFFF are invalid (ICU's U8_NEXT rules).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tabulon::text {

class Utf8Stream {
  public:
    // Hands every run of complete valid UTF-8 of input to sink, in order. Throws DecodeError
    // (encoding "utf-8", offset counted over all chunks) at the first invalid sequence, and at
    // a cut character when last is true.
    void feed(std::string_view input, bool last, const std::function<void(std::string_view)>& sink);

  private:
    std::string carry_;         // the first bytes of a character cut at the last chunk's end
    std::uint64_t offset_ = 0;  // input offset of the first byte not yet handed on
};

// Length of the longest prefix of text that is complete valid UTF-8.
std::size_t validUtf8Prefix(std::string_view text);

}  // namespace tabulon::text
