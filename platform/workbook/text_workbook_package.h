#pragma once
// The file of a workbook of one sheet of text cells, written as it is given: the fixed parts
// first, then the sheet's XML formed cell by cell and cut into blocks of 1 MiB, each deflated
// on a thread of its own (a few at a time) into a piece of the one deflate stream that ends
// on a byte boundary, and written in order; memory stays the same whatever the sheet's size. The
// sheet's dimension, known only at the end, is written back into its head: the head is a stored
// (uncompressed) deflate block of fixed size in front of the compressed rest.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "package_file.h"
#include "raw_deflater.h"
#include "zip_writer.h"

namespace tabulon::workbook {

class TextWorkbookPackage {
  public:
    // Creates file (replacing what is there) and writes the fixed parts. sheetTitle is not
    // empty and has passed sheetTitleProblem. `threads` is how many blocks may be deflated at
    // once (at most 4 are). Throws PackageFileError or std::runtime_error.
    TextWorkbookPackage(const std::filesystem::path& file, std::string_view sheetTitle,
                        std::size_t threads = 4);

    // Adds a text cell; row counts from 1, column from 0; cells come row by row, left to right
    // within a row. text has its _xHHHH_ escapes applied (escapeCellText).
    void appendCell(std::uint64_t row, std::size_t column, std::string_view text);

    // Ends the sheet and the archive and closes the file. Throws as the constructor.
    void finish();

    // A block of the sheet XML, deflated.
    struct DeflatedBlock {
        std::vector<std::uint8_t> bytes;
        std::uint32_t crc = 0;   // of the XML
        std::uint64_t size = 0;  // of the XML
    };

  private:
    void writePart(std::string_view name, std::string_view xml);
    void startBlock();
    void writeBlock(const DeflatedBlock& block);
    void writeOldestBlock();

    PackageFile file_;
    ZipWriter zip_;
    std::string xml_;  // sheet XML not yet handed to a block
    std::size_t blocksInFlight_;
    std::deque<std::future<DeflatedBlock>> blocks_;  // in sheet order
    std::uint32_t bodyCrc_ = 0;                      // of the sheet XML after the head
    std::uint64_t bodySize_ = 0;
    std::uint64_t headOffset_ = 0;  // of the head's bytes in the file
    std::uint64_t openRow_ = 0;     // the row whose element is open, 0 for none
    char rowText_[24] = {};         // its number in decimal
    std::size_t rowTextSize_ = 0;
    std::uint64_t firstRow_ = 0, lastRow_ = 0;
    std::size_t firstColumn_ = SIZE_MAX, lastColumn_ = 0;
};

}  // namespace tabulon::workbook
