/*
 * Splits incoming UTF-8 into a valid run that can be passed on now and a remainder that is either
 * a character still short of bytes or an error. validUtf8Prefix finds where the run ends, and
 * classifyTail tells which kind of remainder follows. feed ties chunks together through carry_ and
 * offset_, completing a carried character before it looks at the rest of the new chunk.
 */
#include "utf8_stream.h"

#include <unicode/utf8.h>

#include <cstring>

#include "codec.h"

namespace tabulon::text {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Where the text after the valid prefix stands: a character cut by the end of the text, or
// an invalid sequence of badLength bytes.
struct Tail {
    bool cut;
    std::size_t badLength;
};

// rest must not be empty and must start where validUtf8Prefix stopped. U8_NEXT steps over the lead
// and the trail bytes that fit it, so a lead whose step reaches the end is cut: E4 B8 gives i = 2
// = length. E4 B8 41 stops at 2 of 3, an invalid sequence of two bytes.
Tail classifyTail(std::string_view rest) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(rest.data());
    auto length = static_cast<std::int32_t>(rest.size());
    std::int32_t i = 0;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    (void)c;
    bool cut = U8_IS_LEAD(s[0]) && i == length;
    return {cut, static_cast<std::size_t>(i)};
}

}  // namespace

std::size_t validUtf8Prefix(std::string_view text) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // Eight bytes with no high bit set are ASCII and are skipped together; memcpy keeps the
        // load valid at an unaligned address.
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, s + i, 8);
            if ((word & kHighBits) == 0) {
                i += 8;
                continue;
            }
        }
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        auto j = static_cast<std::int32_t>(i);
        UChar32 c;
        U8_NEXT(s, j, static_cast<std::int32_t>(n), c);
        if (c < 0) return i;
        i = static_cast<std::size_t>(j);
    }
    return n;
}

void Utf8Stream::feed(std::string_view input, bool last,
                      const std::function<void(std::string_view)>& sink) {
    if (!carry_.empty()) {
        auto lead = static_cast<std::uint8_t>(carry_[0]);
        // A carried E4 B8 has a lead that calls for two trail bytes, so need is 2 + 1 - 2 = 1.
        std::size_t need = static_cast<std::size_t>(U8_COUNT_TRAIL_BYTES(lead)) + 1 - carry_.size();
        std::size_t take = std::min(need, input.size());
        std::string joined = carry_ + std::string(input.substr(0, take));
        std::size_t valid = validUtf8Prefix(joined);
        if (valid == joined.size() && take == need) {
            sink(joined);
            offset_ += joined.size();
            carry_.clear();
            input.remove_prefix(take);
        } else {
            Tail tail = classifyTail(joined);
            if (!tail.cut || (last && take == input.size())) {
                throw DecodeError("utf-8", offset_,
                                  std::string_view(joined).substr(0, tail.badLength),
                                  tail.cut ? "input ends inside a character" : "invalid UTF-8");
            }
            // The chunk was too short to complete the character, so it is now wholly in carry_,
            // and offset_ stays at the lead byte.
            carry_ = joined;
            return;
        }
    }
    std::size_t valid = validUtf8Prefix(input);
    if (valid > 0) sink(input.substr(0, valid));
    offset_ += valid;
    if (valid == input.size()) return;
    std::string_view rest = input.substr(valid);
    Tail tail = classifyTail(rest);
    if (tail.cut && !last) {
        carry_.assign(rest);
        return;
    }
    throw DecodeError("utf-8", offset_, rest.substr(0, tail.badLength),
                      tail.cut ? "input ends inside a character" : "invalid UTF-8");
}

}  // namespace tabulon::text
