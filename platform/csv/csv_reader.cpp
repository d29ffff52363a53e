/*
 * Feeds a CSV file to the record parser in blocks: whenever the parser asks for text, readBlock
 * reads up to 1 MiB, has it decoded and appends the result to the parser's string, and a read of
 * zero bytes ends the input.
 */
#include "csv_reader.h"

#include <memory>
#include <string>
#include <utility>

namespace tabulon::csv {

namespace {
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
}

CsvReader::CsvReader(const std::filesystem::path& path, std::string_view encodingName,
                     ParserOptions options)
    : CsvReader(path, text::ReadingPlan::exactly(std::string(encodingName)), std::move(options)) {}

// The parser's source captures this, so the reader must stay at its address while records are
// read.
CsvReader::CsvReader(const std::filesystem::path& path, text::ReadingPlan plan,
                     ParserOptions options)
    : decoder_(std::move(plan)),
      file_(path, ByteFile::Mode::Read),
      block_(std::make_unique_for_overwrite<char[]>(kBlockBytes)),
      parser_([this](std::string& text) { return readBlock(text); }, std::move(options)) {}

bool CsvReader::readBlock(std::string& text) {
    std::size_t count = file_.read(block_.get(), kBlockBytes);
    if (count == 0) {
        decoder_.finish(text);
        return false;
    }
    decoder_.decode(std::string_view(block_.get(), count), text);
    return true;
}

}  // namespace tabulon::csv
