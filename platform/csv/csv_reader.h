#pragma once
// Reads a CSV file record by record in bounded memory: the bytes are read in blocks, decoded
// strictly in the named encoding and parsed in the dialect of record_parser.h.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "byte_file.h"
#include "codec.h"
#include "detecting_decoder.h"
#include "record_parser.h"

namespace tabulon::csv {

class CsvReader {
  public:
    // Throws text::UnknownEncoding for a name the codec does not know, FileError when the file
    // cannot be opened.
    CsvReader(const std::filesystem::path& path, std::string_view encodingName,
              ParserOptions options = {});
    // Reads the file as the plan says (an encoding detected as it is read); throws also
    // text::NoPlausibleReading and text::ImplausibleReading from next().
    CsvReader(const std::filesystem::path& path, text::ReadingPlan plan,
              ParserOptions options = {});

    // The next record's fields (views valid until the next call); false at the end of the
    // file. Throws text::DecodeError (byte offset in the file), FileError, FieldTooLong,
    // TooManyFields, TooManyRecords.
    bool next(std::vector<std::string_view>& fields) { return parser_.next(fields); }

    std::uint64_t recordNumber() const { return parser_.recordNumber(); }

    // The encoding the file is read in; empty while only ASCII has been read.
    std::string encodingName() const { return decoder_.encodingName(); }

  private:
    bool readBlock(std::string& text);

    text::DetectingDecoder decoder_;
    ByteFile file_;
    // Left uninitialised: each read fills what it gives, so that a small file touches only
    // the memory of its own bytes.
    std::unique_ptr<char[]> block_;
    RecordParser parser_;
};

}  // namespace tabulon::csv
