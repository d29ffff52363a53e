/*
 * Turns UTF-16 into UTF-8 on demand, so that a parser of UTF-8 can read from it as from any other
 * source. read() takes code units from nextUnit(), which has fill() top up the input, joins
 * surrogate pairs and encodes each character into pending_, from where it is copied out. A
 * character may thus be spread over several calls.
 */
#include "xml/utf16_source.h"

#include <cstring>

#include "base/xlsx_error.h"
#include "xml/utf8.h"

namespace tabulon::xlsx {

Utf16Source::Utf16Source(std::string head, ByteSource& rest, bool big_endian)
    : rest_(rest), big_endian_(big_endian), input_(head.begin(), head.end()), in_end_(head.size()) {
    if (input_.size() < 64 * 1024) input_.resize(64 * 1024);
}

bool Utf16Source::fill() {
    if (rest_ended_) return false;
    // nextUnit() calls this with at most one byte unread, so there is room to read into; a read of
    // zero bytes would be taken for the end.
    const std::size_t keep = in_end_ - in_pos_;
    std::memmove(input_.data(), input_.data() + in_pos_, keep);
    in_pos_ = 0;
    in_end_ = keep;
    const std::size_t got = rest_.read(input_.data() + keep, input_.size() - keep);
    if (got == 0) rest_ended_ = true;
    in_end_ += got;
    return got > 0;
}

bool Utf16Source::nextUnit(std::uint16_t& unit) {
    while (in_end_ - in_pos_ < 2) {
        if (!fill()) {
            // One byte left over at the end is half a code unit.
            if (in_end_ != in_pos_)
                throw malformed_xml("UTF-16 text ends in the middle of a character",
                                    units_read_ * 2);
            return false;
        }
    }
    const auto b0 = static_cast<unsigned char>(input_[in_pos_]);
    const auto b1 = static_cast<unsigned char>(input_[in_pos_ + 1]);
    in_pos_ += 2;
    ++units_read_;
    // The bytes 00 41 in big-endian order and 41 00 in little-endian order both give 0x0041.
    unit = static_cast<std::uint16_t>(big_endian_ ? (b0 << 8) | b1 : (b1 << 8) | b0);
    return true;
}

std::size_t Utf16Source::read(char* out, std::size_t capacity) {
    std::size_t produced = 0;
    while (produced < capacity) {
        if (pending_.empty()) {
            std::uint16_t unit;
            if (!nextUnit(unit)) break;
            std::uint32_t cp = unit;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                std::uint16_t low;
                // A high surrogate followed by the end of the text is refused as well.
                if (!nextUnit(low) || low < 0xDC00 || low > 0xDFFF)
                    throw malformed_xml("an unpaired UTF-16 surrogate", units_read_ * 2);
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00u);
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                throw malformed_xml("an unpaired UTF-16 surrogate", units_read_ * 2);
            }
            appendUtf8(pending_, cp);
        }
        // With room for one byte, a character of three bytes leaves two in pending_ for the next
        // call.
        const std::size_t n = std::min(pending_.size(), capacity - produced);
        std::memcpy(out + produced, pending_.data(), n);
        pending_.erase(0, n);
        produced += n;
    }
    return produced;
}

}  // namespace tabulon::xlsx
