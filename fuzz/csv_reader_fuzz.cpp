// libFuzzer target for the CSV reader: outside bytes through the strict decoder and the record
// parser. The first input byte picks the delimiter and the encoding; the rest is the file.
// Besides crashes it checks that the records and the errors do not depend on how the text is
// cut into blocks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codec.h"
#include "csv_errors.h"
#include "record_parser.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

Records parse(std::string_view bytes, const char* encoding, const std::string& delimiter,
              std::size_t blockSize) {
    tabulon::text::Decoder decoder(encoding);
    std::size_t offset = 0;
    tabulon::csv::ParserOptions options;
    options.delimiter = delimiter;
    options.maxFieldBytes = 4096;
    options.maxFields = 256;
    options.maxRecords = 1024;
    tabulon::csv::RecordParser parser(
        [&](std::string& text) {
            if (offset >= bytes.size()) {
                decoder.finish(text);
                return false;
            }
            decoder.decode(bytes.substr(offset, blockSize), text);
            offset += blockSize;
            return true;
        },
        options);
    Records records;
    std::vector<std::string_view> fields;
    while (parser.next(fields)) records.emplace_back(fields.begin(), fields.end());
    return records;
}

// Records, or the kind of error, for one way of cutting the input.
std::string outcome(std::string_view bytes, const char* encoding, const std::string& delimiter,
                    std::size_t blockSize) {
    try {
        Records records = parse(bytes, encoding, delimiter, blockSize);
        std::string text;
        for (const auto& record : records) {
            text += "R" + std::to_string(record.size());
            for (const auto& field : record) text += ":" + std::to_string(field.size()) + field;
        }
        return text;
    } catch (const tabulon::text::DecodeError& e) {
        return "decode@" + std::to_string(e.byteOffset);
    } catch (const tabulon::csv::FieldTooLong& e) {
        return "long@" + std::to_string(e.record) + "," + std::to_string(e.field);
    } catch (const tabulon::csv::TooManyFields& e) {
        return "many@" + std::to_string(e.record);
    } catch (const tabulon::csv::TooManyRecords& e) {
        return "rows@" + std::to_string(e.record);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const kDelimiters[] = {",", ";", "\t", " ", "||", "，"};
    static const char* const kEncodings[] = {"utf-8", "gb18030", "gbk", "utf-16"};
    const std::string delimiter = kDelimiters[data[0] % 6];
    const char* encoding = kEncodings[(data[0] / 6) % 4];
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string whole = outcome(bytes, encoding, delimiter, bytes.size() + 1);
    std::string cut = outcome(bytes, encoding, delimiter, 1 + data[0] % 7);
    // Read whole, the text is decoded before any record is parsed, so a decoding error comes
    // first; read in blocks, a record over a limit ahead of the bad bytes may come first.
    bool limitAheadOfBadBytes =
        whole.starts_with("decode@") &&
        (cut.starts_with("long@") || cut.starts_with("many@") || cut.starts_with("rows@"));
    if (whole != cut && !limitAheadOfBadBytes) __builtin_trap();
    return 0;
}
