#pragma once
// Writes the CSV dialect of the XLSX-to-CSV converter, strictly encoded, in large blocks.
//   - fields separated by ",";
//   - a field is enclosed in double quotes when it holds a comma, a double quote, LF or CR
//     (a bare CR would read back as a line end), with its double quotes doubled;
//   - a record of exactly one empty field is written as "" (an empty line would read back as
//     a record without fields);
//   - records end with LF; every LF of the file, also inside quoted fields, is written as the
//     platform's line end (CR LF on Windows).
// The file is whole or absent: it is written under a temporary name and takes its own name at
// close() (output_file.h).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "codec.h"
#include "output_file.h"

namespace tabulon::csv {

class CsvWriter {
  public:
    // Starts the file, which replaces one that exists at close(). Throws
    // text::UnknownEncoding, output::OutputError. A "utf-8-sig" file begins with its
    // byte-order mark.
    CsvWriter(const std::filesystem::path& path, std::string_view encodingName);

    // Writes one record of UTF-8 fields. Throws FieldEncodeError (file, record, field,
    // character), text::DecodeError for invalid UTF-8, output::OutputError.
    void writeRecord(std::span<const std::string_view> fields);

    // Appends the UTF-8 text of a record, its line end included, to out: what writeRecord
    // writes, formed apart (on any thread) so that writeFormedRecord can write it.
    static void appendRecord(std::string& out, std::span<const std::string_view> fields);
    // Writes a record that appendRecord formed from fields() (called only to name the field
    // of a character the encoding lacks); throws as writeRecord does.
    void writeFormedRecord(std::string_view record,
                           const std::function<std::span<const std::string_view>()>& fields);

    // Writes what is left and gives the file its name. Throws FieldEncodeError,
    // output::OutputError; after a failure nothing has the file's name.
    void close();

    // Writes what is left and closes the file whole under its temporary name, for its caller
    // to put in place. Throws as close().
    output::FinishedOutput finish();

    // Deletes what was written (after a failure); never throws.
    void discard() noexcept;

  private:
    static void appendField(std::string& out, std::string_view field);
    void flushBlock();
    [[noreturn]] void reportEncodeError(std::span<const std::string_view> fields,
                                        const text::EncodeError& error);

    std::filesystem::path path_;
    text::Encoder encoder_;
    output::OutputFile file_;
    std::string record_;  // UTF-8 of the record being written
    std::string block_;   // encoded bytes waiting to be written
    std::uint64_t records_ = 0;
};

}  // namespace tabulon::csv
