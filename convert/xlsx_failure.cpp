/*
 * Turns a reader error into box text: the error's kind picks a headline, its sheet and part narrow
 * down the place and the cause, and failureText joins the three.
 */
#include "xlsx_failure.h"

namespace tabulon {

namespace {

const char* headline(xlsx::ErrorKind kind) {
    switch (kind) {
        case xlsx::ErrorKind::cannot_open:
            return "工作簿无法打开";
        case xlsx::ErrorKind::not_a_workbook:
            return "文件不是xlsx工作簿";
        case xlsx::ErrorKind::password_protected:
            return "工作簿有密码保护，无法读取";
        case xlsx::ErrorKind::unsupported_compression:
            return "工作簿使用了不支持的压缩方式，无法读取";
        // These five kinds share the damaged-workbook headline after the switch.
        case xlsx::ErrorKind::corrupt_archive:
        case xlsx::ErrorKind::crc_mismatch:
        case xlsx::ErrorKind::missing_part:
        case xlsx::ErrorKind::malformed_xml:
        case xlsx::ErrorKind::bad_content:
            break;
    }
    return "工作簿已损坏，无法读取";
}

}  // namespace

std::string workbookFailureText(const xlsx::XlsxError& error, FailurePlace place) {
    // The error's sheet, when it has one, replaces the caller's; place is a copy, so the caller's
    // stays unchanged.
    if (!error.sheet().empty()) place.sheet = error.sheet();
    std::string cause = error.part().empty() ? error.cause() : error.part() + ": " + error.cause();
    return failureText(headline(error.kind()), place, cause);
}

}  // namespace tabulon
