#pragma once
// Errors of the CSV reader and writer. Text errors (an unknown encoding name, invalid bytes,
// an unrepresentable character) are the codec's own types from codec.h.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "codec.h"

namespace tabulon::csv {

// A file that cannot be opened, read, written or closed; cause is the system's message.
struct FileError : std::runtime_error {
    FileError(std::string filePath, std::string failure);
    std::string path;
    std::string cause;
};

// A field longer than the reader's limit (record and field counted from 1).
struct FieldTooLong : std::runtime_error {
    FieldTooLong(std::uint64_t recordNumber, std::size_t fieldNumber, std::size_t limitBytes);
    std::uint64_t record;
    std::size_t field;
    std::size_t limit;
};

// A record with more fields than the reader's limit.
struct TooManyFields : std::runtime_error {
    TooManyFields(std::uint64_t recordNumber, std::size_t limitFields);
    std::uint64_t record;
    std::size_t limit;
};

// A record after the reader's limit of records (recordNumber is the first one refused).
struct TooManyRecords : std::runtime_error {
    TooManyRecords(std::uint64_t recordNumber, std::uint64_t limitRecords);
    std::uint64_t record;
    std::uint64_t limit;
};

// A field that the writer's encoding cannot represent: the codec's EncodeError (character and
// its index within the field) plus the file, record and field (counted from 1).
struct FieldEncodeError : text::EncodeError {
    FieldEncodeError(const text::EncodeError& error, std::string filePath,
                     std::uint64_t recordNumber, std::size_t fieldNumber);
    std::string path;
    std::uint64_t record;
    std::size_t field;
    const char* what() const noexcept override { return message.c_str(); }

  private:
    std::string message;
};

}  // namespace tabulon::csv
