#include "xls_to_xlsx_input.h"

#include <cstdio>

#include "regular_file.h"
#include "run_common.h"
#include "workbook_check.h"
#include "xls_check.h"
#include "xlsx_error.h"

namespace tabulon {

namespace {

// A non-empty regular file that can be read.
bool isReadableNonEmptyFile(const std::string& path) {
    std::string cause;
    std::FILE* file = files::openRegularFileForReading(fsPath(path), cause);
    if (!file) return false;
    char byte = 0;
    bool empty = std::fread(&byte, 1, 1, file) == 0;
    std::fclose(file);
    return !empty;
}

bool isRefusedPackage(const std::string& path) {
    try {
        xlsx::verify_workbook(fsPath(path));
        return false;
    } catch (const xlsx::XlsxError& e) {
        return e.kind() != xlsx::ErrorKind::not_a_workbook &&
               e.kind() != xlsx::ErrorKind::password_protected;
    }
}

bool isBrokenXls(const std::string& path) {
    try {
        xlsx::verify_xls_workbook(fsPath(path));
        return false;
    } catch (const xlsx::XlsxError&) {
        return true;
    }
}

}  // namespace

bool hasXlsxExtension(const std::string& path) {
    std::string ext = utf8Text(fsPath(path).extension());
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext == ".xlsx";
}

bool isFitForTheApplication(const std::string& inputPath) {
    if (!isReadableNonEmptyFile(inputPath)) return false;
    return hasXlsxExtension(inputPath) ? !isRefusedPackage(inputPath) : !isBrokenXls(inputPath);
}

}  // namespace tabulon
