/*
 * Runs the bytes of an old-format workbook through a record-chain check. The first eight bytes
 * choose the way: from a compound file the workbook stream is fed to a BiffRecordChain, a bare
 * record file is fed as it is read, and anything else is accepted unexamined. A chain error gains
 * the stream's name, and errors gain the file's name last.
 */
#include "xls_check.h"

#include <cstdio>
#include <memory>
#include <string>

#include "base/xlsx_error.h"
#include "package/biff_record_chain.h"
#include "package/compound_file.h"
#include "package/compound_file_stream.h"
#include "path_text.h"
#include "regular_file.h"

namespace tabulon::xlsx {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void walk(std::FILE* file) {
    unsigned char first[8]{};
    const std::size_t got = std::fread(first, 1, sizeof first, file);
    if (got == sizeof first && isCompoundFileSignature(first)) {
        BiffRecordChain chain(true);
        const std::string stream = readCompoundFileStream(
            file, {u"Workbook", u"Book"}, [&chain](std::string_view piece) { chain.take(piece); });
        try {
            chain.finish();
        } catch (XlsxError& e) {
            e.withPart(stream + " stream");
            throw;
        }
        return;
    }
    if (!startsWithBofRecord(std::string_view(reinterpret_cast<const char*>(first), got))) return;
    BiffRecordChain chain(false);
    // These bytes have already been taken from the file, so the chain must get them before the
    // rest.
    chain.take(std::string_view(reinterpret_cast<const char*>(first), got));
    char piece[1 << 16];
    for (std::size_t n; (n = std::fread(piece, 1, sizeof piece, file)) > 0;)
        chain.take(std::string_view(piece, n));
    // fread gives 0 on an error as well as at the end; tested before finish(), a failed read is
    // not taken for a chain cut short.
    if (std::ferror(file)) throw XlsxError(ErrorKind::cannot_open, "read error");
    chain.finish();
}

}  // namespace

void verifyXlsWorkbook(const std::filesystem::path& path) {
    std::string cause;
    std::unique_ptr<std::FILE, FileCloser> file(files::openRegularFileForReading(path, cause));
    try {
        if (!file) throw XlsxError(ErrorKind::cannot_open, cause);
        walk(file.get());
    } catch (XlsxError& e) {
        e.withFile(files::utf8FromPath(path));
        throw;
    }
}

}  // namespace tabulon::xlsx
