#include "xls_to_xlsx_input.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "base/xlsx_error.h"
#include "messages.h"
#include "package/zip_archive.h"
#include "path_text.h"
#include "regular_file.h"
#include "run_common.h"
#include "workbook_check.h"
#include "xls_check.h"
#include "xls_to_xlsx.h"

namespace tabulon {

namespace {

// A non-empty regular file that can be read.
bool isReadableNonEmptyFile(const std::filesystem::path& path) {
    std::string cause;
    std::FILE* file = files::openRegularFileForReading(path, cause);
    if (!file) return false;
    char byte = 0;
    bool empty = std::fread(&byte, 1, 1, file) == 0;
    std::fclose(file);
    return !empty;
}

// The reader's refusal of the file, or nothing where it accepts it or it is no package at all.
// Only an .xlsx name is read whole; any other file is only looked at for encryption, which the
// first bytes and the compound file's directory tell.
std::optional<std::string> readersRefusal(const std::filesystem::path& path) {
    const bool wholeCheck = hasXlsxExtension(path);
    try {
        if (wholeCheck)
            xlsx::verifyWorkbook(path);
        else
            xlsx::ZipArchive archive(path);
        return std::nullopt;
    } catch (const xlsx::XlsxError& e) {
        if (e.kind() == xlsx::ErrorKind::password_protected) return kPasswordProtected;
        if (!wholeCheck || e.kind() == xlsx::ErrorKind::not_a_workbook) return std::nullopt;
        return std::string(e.what());
    }
}

// The reader's words for an .xls whose compound file or record chain is broken; nothing for a
// sound one and for a file that is no XLS workbook at all (left to the application).
std::optional<std::string> brokenXlsCause(const std::filesystem::path& path) {
    try {
        xlsx::verifyXlsWorkbook(path);
        return std::nullopt;
    } catch (const xlsx::XlsxError& e) {
        return std::string(e.what());
    }
}

}  // namespace

bool hasXlsxExtension(const std::filesystem::path& path) {
    std::string ext = files::utf8FromPath(path.extension());
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext == ".xlsx";
}

std::optional<std::string> refusalOfInput(const std::filesystem::path& inputPath) {
    if (!isReadableNonEmptyFile(inputPath)) return "";
    if (std::optional<std::string> refusal = readersRefusal(inputPath)) return refusal;
    if (!hasXlsxExtension(inputPath)) return brokenXlsCause(inputPath);
    return std::nullopt;
}

}  // namespace tabulon
