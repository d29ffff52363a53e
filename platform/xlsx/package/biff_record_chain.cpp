/*
 * Checks that a stream is an unbroken chain of records grouped into BOF to EOF substreams, keeping
 * only the header bytes of the current record. take is a state machine whose state outlives each
 * call, so a piece may end inside a header or a record's data; it hands each full header to
 * record, which checks it and sets how much data to skip. finish must follow the last piece, as
 * only it notices a stream that stops early.
 */
#include "package/biff_record_chain.h"

#include "base/xlsx_error.h"

namespace tabulon::xlsx {

namespace {

constexpr std::uint16_t kEof = 0x000A;
// The largest record data of BIFF8; earlier versions stop at 2080 bytes.
constexpr std::uint16_t kLongestRecord = 8224;

bool isBof(std::uint16_t number) {
    // BIFF2, BIFF3, BIFF4 and BIFF5-8.
    return number == 0x0009 || number == 0x0209 || number == 0x0409 || number == 0x0809;
}

[[noreturn]] void broken(const std::string& cause, std::uint64_t offset) {
    throw XlsxError(ErrorKind::corrupt_archive,
                    "broken record chain at byte " + std::to_string(offset) + ": " + cause);
}

std::string hex(std::uint16_t number) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(number >> shift) & 0xF];
    return text;
}

}  // namespace

bool startsWithBofRecord(std::string_view first) {
    return first.size() >= 2 &&
           isBof(static_cast<std::uint16_t>(static_cast<unsigned char>(first[0]) |
                                            static_cast<unsigned char>(first[1]) << 8));
}

void BiffRecordChain::take(std::string_view piece) {
    std::size_t at = 0;
    while (at < piece.size()) {
        // Once padding has begun, every further byte must be zero, in later pieces too.
        if (padding_) {
            if (piece[at] != '\0') broken("data after the last substream", offset_ + at);
            ++at;
            continue;
        }
        if (dataLeft_ > 0) {
            const std::size_t skipped = std::min<std::size_t>(dataLeft_, piece.size() - at);
            dataLeft_ -= static_cast<std::uint32_t>(skipped);
            at += skipped;
            continue;
        }
        if (headerBytes_ == 0) {
            recordStart_ = offset_ + at;
            // Between substreams a zero byte starts no BOF (whose number's low byte is 0x09):
            // zero padding runs to the end from there, as Excel pads a small stream so that it
            // stays out of the mini stream.
            if (depth_ == 0 && records_ > 0 && piece[at] == '\0') {
                padding_ = true;
                continue;
            }
        }
        header_[headerBytes_++] = static_cast<unsigned char>(piece[at++]);
        if (headerBytes_ < 4) continue;
        headerBytes_ = 0;
        // Both fields are little-endian: 09 08 10 00 is record 0x0809 with 16 bytes of data.
        record(static_cast<std::uint16_t>(header_[0] | header_[1] << 8),
               static_cast<std::uint16_t>(header_[2] | header_[3] << 8));
    }
    // Moved on only here, so offset_ + at is the stream position throughout the loop.
    offset_ += piece.size();
}

void BiffRecordChain::record(std::uint16_t number, std::uint16_t length) {
    // This also keeps depth_ from falling below zero, since an EOF with no substream open is
    // refused here.
    if (depth_ == 0 && !isBof(number))
        broken("record " + hex(number) + " where a substream's BOF must be", recordStart_);
    if (length > kLongestRecord)
        broken("record " + hex(number) + " claims " + std::to_string(length) + " bytes",
               recordStart_);
    // Inside a substream, zero bytes would otherwise read as a chain of empty records, each four
    // bytes long.
    if (inCompoundFile_ && number == 0) broken("record number 0", recordStart_);
    if (isBof(number)) ++depth_;
    if (number == kEof) --depth_;
    ++records_;
    dataLeft_ = length;
}

void BiffRecordChain::finish() const {
    if (records_ == 0) broken("no record", 0);
    if (headerBytes_ > 0 || dataLeft_ > 0)
        broken("the last record runs past the end of the stream", recordStart_);
    if (depth_ > 0)
        broken(std::to_string(depth_) + " substream(s) without their EOF at the end", offset_);
}

}  // namespace tabulon::xlsx
