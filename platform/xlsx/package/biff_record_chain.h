#pragma once
// The record chain of an XLS workbook's stream (BIFF2 to BIFF8): each record is a 16-bit
// number and a 16-bit length followed by that many bytes, so the lengths must lead from the
// first record exactly to the end of the stream; the stream is a series of substreams (the
// workbook's globals, then each sheet), each opened by a BOF record and closed by an EOF
// record, a chart's substream nested inside its sheet's. A damaged stream (bytes overwritten,
// a piece missing) breaks that chain, while a spreadsheet application may still open the
// workbook and save the part it could read.

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon::xlsx {

// Whether `first` (at least 2 bytes) starts with the number of a BOF record: a bare BIFF2-4
// worksheet file begins so.
bool startsWithBofRecord(std::string_view first);

// Fed the stream in pieces, in order. Throws XlsxError (corrupt_archive) at the first fault.
class BiffRecordChain {
  public:
    // `inCompoundFile`: the stream of a BIFF5-8 workbook, where no record is numbered 0 (BIFF2's
    // DIMENSIONS) and a run of zero bytes therefore cannot pass for records.
    explicit BiffRecordChain(bool inCompoundFile) : inCompoundFile_(inCompoundFile) {}

    void take(std::string_view piece);
    // The stream has ended: the last record and every substream must be complete.
    void finish() const;

  private:
    void record(std::uint16_t number, std::uint16_t length);

    bool inCompoundFile_;
    std::uint64_t offset_ = 0;       // of the next byte taken, in the stream
    std::uint64_t recordStart_ = 0;  // of the record being read
    std::uint32_t dataLeft_ = 0;     // bytes of the current record's data still to come
    unsigned char header_[4]{};
    std::size_t headerBytes_ = 0;
    std::uint64_t records_ = 0;
    int depth_ = 0;         // substreams open
    bool padding_ = false;  // zero bytes after the last substream
};

}  // namespace tabulon::xlsx
