#pragma once
// The CSV dialect that the CSV-to-XLSX converter reads, over UTF-8 text that arrives in
// blocks. Written by hand: no packaged C++ CSV reader streams this exact dialect (any
// delimiter text, universal line ends inside quoted fields, lenient quotes).
//
//   - fields are separated by the delimiter, a text of one or more characters;
//   - a field that begins with a double quote is quoted: a doubled double quote stands for
//     one, a single one ends the quoting; text after the closing quote up to the next
//     delimiter or line end is appended to the field (quotes in it are plain text);
//   - a double quote inside an unquoted field is plain text;
//   - CR LF, CR and LF end a record; inside a quoted field each of them becomes one LF in the
//     field's text (the field spans lines);
//   - the end of the input inside a quoted field ends the field and the record;
//   - an empty line is a record without fields; NUL and white space are kept as they are;
//   - no field-size limit unless one is asked for.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::csv {

struct ParserOptions {
    std::string delimiter = ",";  // never empty
    // Memory and time guards: a longer field throws FieldTooLong, more fields throw
    // TooManyFields, a record after the first maxRecords throws TooManyRecords (reading stops
    // there, whatever follows).
    std::size_t maxFieldBytes = std::numeric_limits<std::size_t>::max();
    std::size_t maxFields = std::numeric_limits<std::size_t>::max();
    std::uint64_t maxRecords = std::numeric_limits<std::uint64_t>::max();
};

class RecordParser {
  public:
    // Appends the next block of text to its argument; false at the end of the input.
    using TextSource = std::function<bool(std::string&)>;

    RecordParser(TextSource source, ParserOptions options);

    // The next record's fields; the views stay valid until the next call. False at the end.
    bool next(std::vector<std::string_view>& fields);

    // The number of the record last returned, from 1.
    std::uint64_t recordNumber() const { return records_; }

  private:
    bool available(std::size_t count);  // at least count unread characters, refilling
    bool atDelimiter();
    void endField();
    void appendToField(std::size_t from, std::size_t to);
    void appendToField(char c);
    void readQuoted();
    void readUnquoted();
    bool endOfLine();  // consumes a line end at the position, if there is one

    TextSource source_;
    ParserOptions options_;
    bool sourceDone_ = false;
    std::string text_;
    std::size_t pos_ = 0;
    std::string store_;  // the fields of the record being read, back to back
    std::vector<std::size_t> ends_;
    std::uint64_t records_ = 0;
    bool specialUnquoted_[256] = {};
    bool specialQuoted_[256] = {};
};

}  // namespace tabulon::csv
