/*
 * Builds the exceptions of the CSV code. Each constructor composes the message from the same
 * values it keeps as members, so a handler can show the text or use the parts without parsing it.
 */
#include "csv_errors.h"

namespace tabulon::csv {

// The base class is initialized before the members, so both strings are still intact when the
// message is joined; only then are they moved.
FileError::FileError(std::string filePath, std::string failure)
    : std::runtime_error(filePath + ": " + failure),
      path(std::move(filePath)),
      cause(std::move(failure)) {}

FieldTooLong::FieldTooLong(std::uint64_t recordNumber, std::size_t fieldNumber,
                           std::size_t limitBytes)
    : std::runtime_error("field " + std::to_string(fieldNumber) + " of record " +
                         std::to_string(recordNumber) + " is longer than " +
                         std::to_string(limitBytes) + " bytes"),
      record(recordNumber),
      field(fieldNumber),
      limit(limitBytes) {}

TooManyFields::TooManyFields(std::uint64_t recordNumber, std::size_t limitFields)
    : std::runtime_error("record " + std::to_string(recordNumber) + " has more than " +
                         std::to_string(limitFields) + " fields"),
      record(recordNumber),
      limit(limitFields) {}

TooManyRecords::TooManyRecords(std::uint64_t recordNumber, std::uint64_t limitRecords)
    : std::runtime_error("record " + std::to_string(recordNumber) + " is past the limit of " +
                         std::to_string(limitRecords) + " records"),
      record(recordNumber),
      limit(limitRecords) {}

// The message is built from the members because filePath has already been moved from. This relies
// on message being declared after path, record and field, since members are initialized in
// declaration order.
FieldEncodeError::FieldEncodeError(const text::EncodeError& error, std::string filePath,
                                   std::uint64_t recordNumber, std::size_t fieldNumber)
    : text::EncodeError(error),
      path(std::move(filePath)),
      record(recordNumber),
      field(fieldNumber),
      message(path + ": record " + std::to_string(record) + ", field " + std::to_string(field) +
              ": " + error.what()) {}

}  // namespace tabulon::csv
