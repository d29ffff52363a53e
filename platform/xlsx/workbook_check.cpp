#include "workbook_check.h"

#include <memory>
#include <string>
#include <string_view>

#include "byte_buffer.h"
#include "expat_part.h"
#include "path_text.h"
#include "workbook.h"
#include "xlsx_error.h"
#include "zip_archive.h"

namespace tabulon::xlsx {
namespace {

bool ends_with_ignoring_case(std::string_view text, std::string_view tail) {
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
bool is_xml_part(std::string_view name) {
    if (name.starts_with("__MACOSX/")) return false;
    return ends_with_ignoring_case(name, ".xml") || ends_with_ignoring_case(name, ".rels");
}

// Well-formedness alone: the events are not needed.
struct IgnoringHandler : ExpatHandler {
    void start(std::string_view, std::string_view, const Attributes&) override {}
};

void read_to_end(ByteSource& source) {
    ByteBuffer buffer(64 * 1024);
    while (source.read(buffer.data(), buffer.size()) != 0) {
    }
}

void verify_entries(const std::filesystem::path& path) {
    ZipArchive archive(path);
    for (std::uint64_t i = 0; i < archive.entry_count(); ++i) {
        const std::string name = archive.entry_name(i);
        if (!name.empty() && name.back() == '/') continue;  // a folder entry holds no data
        try {
            std::unique_ptr<ByteSource> source = archive.open(i);
            if (is_xml_part(name)) {
                IgnoringHandler handler;
                parse_with_expat(*source, handler);
            } else {
                read_to_end(*source);
            }
        } catch (XlsxError& e) {
            e.with_part(name);
            throw;
        }
    }
}

}  // namespace

void verify_workbook(const std::filesystem::path& path) {
    {
        Workbook book(path);
        for (std::size_t i = 0; i < book.sheets().size(); ++i) book.used_range(i);
    }
    try {
        verify_entries(path);
    } catch (XlsxError& e) {
        e.with_file(files::utf8FromPath(path));
        throw;
    }
}

}  // namespace tabulon::xlsx
