/*
 * Keeps the pieces of a reading failure apart and joins them again whenever context is added, so
 * that what() only has to return a stored string.
 */
#include "base/xlsx_error.h"

namespace tabulon::xlsx {

XlsxError::XlsxError(ErrorKind kind, std::string cause, std::string part)
    : std::runtime_error(cause), kind_(kind), cause_(std::move(cause)), part_(std::move(part)) {
    compose();
}

XlsxError& XlsxError::withFile(std::string file) {
    if (file_.empty()) file_ = std::move(file);
    compose();
    return *this;
}

XlsxError& XlsxError::withPart(std::string part) {
    if (part_.empty()) part_ = std::move(part);
    compose();
    return *this;
}

XlsxError& XlsxError::withSheet(std::string sheet) {
    if (sheet_.empty()) sheet_ = std::move(sheet);
    compose();
    return *this;
}

// Rebuilt from nothing, so the order stays file, sheet, part, cause however the context arrived. A
// pointer taken from what() earlier may dangle afterwards.
void XlsxError::compose() {
    message_.clear();
    if (!file_.empty()) message_ += file_ + ": ";
    if (!sheet_.empty()) message_ += "sheet \"" + sheet_ + "\": ";
    if (!part_.empty()) message_ += part_ + ": ";
    message_ += cause_;
}

XlsxError malformed_xml(std::string_view what, std::uint64_t offset) {
    // Leaves the part empty for withPart to fill.
    return XlsxError(ErrorKind::malformed_xml,
                     "malformed XML at byte " + std::to_string(offset) + ": " + std::string(what));
}

}  // namespace tabulon::xlsx
