#include "workbook_check.h"

#include <memory>
#include <string>
#include <string_view>

#include "base/byte_buffer.h"
#include "base/xlsx_error.h"
#include "package/zip_archive.h"
#include "path_text.h"
#include "workbook.h"
#include "xml/expat_part.h"

namespace tabulon::xlsx {
namespace {

bool endsWithIgnoringCase(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    text.remove_prefix(text.size() - tail.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

// Parts that the package format requires to be XML. Legacy drawings (.vml) are left out: Office
// itself writes them as HTML-like text that is no well-formed XML. So is the folder __MACOSX,
// where the macOS archiver puts binary resource-fork copies ("._sheet1.xml") of every file;
// no part of the workbook.
bool isXmlPart(std::string_view name) {
    if (name.starts_with("__MACOSX/")) return false;
    return endsWithIgnoringCase(name, ".xml") || endsWithIgnoringCase(name, ".rels");
}

// Well-formedness alone: the events are not needed.
struct IgnoringHandler : ExpatHandler {
    void start(std::string_view, std::string_view, const Attributes&) override {}
};

void readToEnd(ByteSource& source) {
    ByteBuffer buffer(64 * 1024);
    while (source.read(buffer.data(), buffer.size()) != 0) {
    }
}

void verifyEntries(const std::filesystem::path& path) {
    ZipArchive archive(path);
    for (std::uint64_t i = 0; i < archive.entryCount(); ++i) {
        const std::string name = archive.entryName(i);
        if (!name.empty() && name.back() == '/') continue;  // a folder entry holds no data
        try {
            std::unique_ptr<ByteSource> source = archive.open(i);
            if (isXmlPart(name)) {
                IgnoringHandler handler;
                parseWithExpat(*source, handler);
            } else {
                readToEnd(*source);
            }
        } catch (XlsxError& e) {
            e.withPart(name);
            throw;
        }
    }
}

}  // namespace

void verifyWorkbook(const std::filesystem::path& path) {
    {
        Workbook book(path);
        for (std::size_t i = 0; i < book.sheets().size(); ++i) book.usedRange(i);
    }
    try {
        verifyEntries(path);
    } catch (XlsxError& e) {
        e.withFile(files::utf8FromPath(path));
        throw;
    }
}

}  // namespace tabulon::xlsx
