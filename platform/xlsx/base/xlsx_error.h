#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tabulon::xlsx {

// Why a workbook could not be read. Each kind is a distinct cause the user can act on.
enum class ErrorKind {
    cannot_open,         // the file cannot be opened for reading
    not_a_workbook,      // neither a zip archive nor an encrypted workbook
    password_protected,  // an encrypted workbook (an OLE compound file) or encrypted zip entries
    corrupt_archive,     // the zip structure or a compressed stream is damaged
    crc_mismatch,        // an entry's data does not match its recorded CRC-32 or size
    unsupported_compression,  // an entry compressed with a method other than stored or deflate
    missing_part,             // a part the workbook refers to is not in the archive
    malformed_xml,            // a part is not well-formed XML, or is truncated
    bad_content,              // well-formed XML whose content breaks the workbook format
};

// A failure while reading a workbook: the file, the part of the archive, the sheet (when one is
// being read) and the cause. what() joins them into one line for logs and message boxes.
class XlsxError : public std::runtime_error {
  public:
    XlsxError(ErrorKind kind, std::string cause, std::string part = {});

    ErrorKind kind() const noexcept { return kind_; }
    const std::string& file() const noexcept { return file_; }
    const std::string& part() const noexcept { return part_; }
    const std::string& sheet() const noexcept { return sheet_; }
    const std::string& cause() const noexcept { return cause_; }

    // Context is added on the way out, by the layer that knows it; a value already set stays.
    XlsxError& withFile(std::string file);
    XlsxError& withPart(std::string part);
    XlsxError& withSheet(std::string sheet);

    const char* what() const noexcept override { return message_.c_str(); }

  private:
    void compose();

    ErrorKind kind_;
    std::string cause_;
    std::string part_;
    std::string file_;
    std::string sheet_;
    std::string message_;
};

// A malformed-XML error at a byte offset of the part's decompressed text.
XlsxError malformed_xml(std::string_view what, std::uint64_t offset);

}  // namespace tabulon::xlsx
