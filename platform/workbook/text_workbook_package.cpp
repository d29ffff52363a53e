/*
 * Streams a single sheet into a zip package while the deflating runs on other threads. Cells
 * collect in xml_; a full block is handed to a task whose future joins the back of blocks_, and
 * results are taken from the front, so the file receives them in sheet order whichever task ends
 * first. The CRC and length of the body grow as blocks are written. finish() must come last: it
 * writes the true dimension into the head and joins the head's CRC to the body's.
 */
#include "text_workbook_package.h"

#include <algorithm>
#include <charconv>

#include "base/cell_grid.h"
#include "workbook_parts.h"

namespace tabulon::workbook {

namespace {

constexpr std::size_t kDeflateBlock = 1 << 20;
// Blocks in work at most at once: enough that forming the XML, not deflating it, sets the pace;
// each holds its XML and its output (under 3 MiB together), which bounds the memory.
constexpr std::size_t kMostBlocksInFlight = 4;

std::string_view asText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The header of a stored deflate block that is not the last: BFINAL 0, BTYPE 00, then (at the
// next byte) LEN and its complement NLEN, little-endian.
std::string storedBlockHeader(std::size_t length) {
    // LEN has 16 bits, so length may be at most 65535. For 300 (0x012C) the bytes after the first
    // are 2C 01 D3 FE.
    const auto len = static_cast<std::uint16_t>(length);
    const auto nlen = static_cast<std::uint16_t>(~len);
    return {'\0', static_cast<char>(len & 0xFF), static_cast<char>(len >> 8),
            static_cast<char>(nlen & 0xFF), static_cast<char>(nlen >> 8)};
}

// A deflater of its own means that no block refers back to an earlier one, so blocks can be made
// in parallel. The CRC starts from 0 for the same reason, and crc32Combine joins it to the rest
// later.
TextWorkbookPackage::DeflatedBlock deflateBlock(std::string_view xml, RawDeflater::Flush flush) {
    TextWorkbookPackage::DeflatedBlock block;
    RawDeflater deflater;
    deflater.deflate(xml, flush, block.bytes);
    block.crc = crc32Update(0, xml);
    block.size = xml.size();
    return block;
}

}  // namespace

// threads is held between 1 and 4: 0 becomes 1, and 8 becomes 4.
TextWorkbookPackage::TextWorkbookPackage(const std::filesystem::path& file,
                                         std::string_view sheetTitle, std::size_t threads)
    : file_(file),
      zip_(file_),
      blocksInFlight_(std::clamp<std::size_t>(threads, 1, kMostBlocksInFlight)) {
    for (const FixedPart& part : fixedParts(sheetTitle)) writePart(part.name, part.xml);
    zip_.beginEntry(kSheetPartName);
    file_.append(storedBlockHeader(sheetHeadSize()));
    // Taken after the block header, so that finish() overwrites only the head's text and leaves
    // the header as it is.
    headOffset_ = file_.size();
    // A placeholder range, "A1". The head's CRC is not taken here because its bytes still change.
    file_.append(sheetHead(rangeReference(0, 0, 0, 0)));
    // A block is cut only after the cell that takes it past 1 MiB; the extra room spares most such
    // overruns a reallocation.
    xml_.reserve(kDeflateBlock + 64 * 1024);
    xml_ = sheetBodyStart();
}

void TextWorkbookPackage::writePart(std::string_view name, std::string_view xml) {
    const DeflatedBlock whole = deflateBlock(xml, RawDeflater::Flush::Final);
    zip_.beginEntry(name);
    zip_.appendEntryData(asText(whole.bytes));
    zip_.endEntry(whole.crc, whole.size);
}

void TextWorkbookPackage::appendCell(std::uint64_t row, std::size_t column, std::string_view text) {
    if (row != openRow_) {
        if (openRow_ != 0) xml_ += "</row>";
        openRow_ = row;
        // Kept because every cell of the row repeats the number. 24 characters hold the 20 digits
        // of the largest 64-bit value, so to_chars cannot fail.
        rowTextSize_ = static_cast<std::size_t>(
            std::to_chars(rowText_, rowText_ + sizeof rowText_, row).ptr - rowText_);
        xml_ += "<row r=\"";
        xml_.append(rowText_, rowTextSize_);
        xml_ += "\">";
        if (firstRow_ == 0) firstRow_ = row;
        lastRow_ = row;
    }
    firstColumn_ = std::min(firstColumn_, column);
    lastColumn_ = std::max(lastColumn_, column);
    char reference[32];
    // columnLetters counts from 1: column 27 of row 12 is passed as 28, gives "AB", and the row's
    // digits make it "AB12".
    std::size_t letters = columnLetters(static_cast<std::uint32_t>(column + 1), reference);
    std::copy(rowText_, rowText_ + rowTextSize_, reference + letters);
    appendInlineStringCell(xml_, {reference, letters + rowTextSize_}, text);
    // The cut may fall inside a row, since the blocks are joined again as one stream of bytes.
    if (xml_.size() >= kDeflateBlock) startBlock();
}

void TextWorkbookPackage::startBlock() {
    std::string block;
    block.swap(xml_);
    xml_.reserve(kDeflateBlock + 64 * 1024);
    // The task owns its XML and touches no member. A future from std::async waits for its task
    // when destroyed, so a package dropped early first lets its running blocks end.
    blocks_.push_back(std::async(std::launch::async, [xml = std::move(block)] {
        return deflateBlock(xml, RawDeflater::Flush::ByteAligned);
    }));
    // Waiting here is what bounds the memory: with a limit of 4, starting the fourth block waits
    // for the oldest, and three stay in work. With a limit of 1 each block is waited for at once.
    if (blocks_.size() >= blocksInFlight_) writeOldestBlock();
}

void TextWorkbookPackage::writeOldestBlock() {
    const DeflatedBlock block = blocks_.front().get();  // rethrows the block's failure
    blocks_.pop_front();
    writeBlock(block);
}

void TextWorkbookPackage::writeBlock(const DeflatedBlock& block) {
    zip_.appendEntryData(asText(block.bytes));
    // The combination depends on order, so blocks must come here in sheet order.
    bodyCrc_ = crc32Combine(bodyCrc_, block.crc, block.size);
    bodySize_ += block.size;
}

void TextWorkbookPackage::finish() {
    if (openRow_ != 0) xml_ += "</row>";
    xml_ += sheetTail();
    // Deflated on the calling thread while earlier blocks may still be in work, but written after
    // them, as it ends the stream.
    const DeflatedBlock last = deflateBlock(xml_, RawDeflater::Flush::Final);
    while (!blocks_.empty()) writeOldestBlock();
    writeBlock(last);
    // Without any cell firstColumn_ is still SIZE_MAX, so 0 is passed in its place.
    const std::string head = sheetHead(
        rangeReference(firstRow_, firstRow_ == 0 ? 0 : firstColumn_, lastRow_, lastColumn_));
    file_.writeAt(headOffset_, head);
    // Head and body form one entry: its CRC is the head's followed by the body's, and its size is
    // the sum of both.
    zip_.endEntry(crc32Combine(crc32Update(0, head), bodyCrc_, bodySize_), head.size() + bodySize_);
    zip_.finish();
    file_.close();
}

}  // namespace tabulon::workbook
