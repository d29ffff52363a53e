/*
 * Builds the box text for a reader error: its kind selects the headline, and its sheet and part
 * refine the place and cause that failureText receives.
 */
#include "xlsx_failure.h"

#include "messages.h"

namespace tabulon {

namespace {

const char* headline(xlsx::ErrorKind kind) {
    switch (kind) {
        case xlsx::ErrorKind::cannot_open:
            return kWorkbookCannotOpen;
        case xlsx::ErrorKind::not_a_workbook:
            return kNotAWorkbook;
        case xlsx::ErrorKind::password_protected:
            return kWorkbookPasswordProtected;
        case xlsx::ErrorKind::unsupported_compression:
            return kWorkbookCompressionUnsupported;
        case xlsx::ErrorKind::corrupt_archive:
        case xlsx::ErrorKind::crc_mismatch:
        case xlsx::ErrorKind::missing_part:
        case xlsx::ErrorKind::malformed_xml:
        case xlsx::ErrorKind::bad_content:
            // These kinds share the damaged headline below, as does a kind that has no case here.
            break;
    }
    return kWorkbookDamaged;
}

}  // namespace

std::string workbookFailureText(const xlsx::XlsxError& error, FailurePlace place) {
    // The caller's sheet stays when the error names none; `place` is a copy, so the caller's own
    // is untouched.
    if (!error.sheet().empty()) place.sheet = error.sheet();
    std::string cause = error.part().empty() ? error.cause() : error.part() + ": " + error.cause();
    return failureText(headline(error.kind()), place, cause);
}

}  // namespace tabulon
