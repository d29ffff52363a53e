#include "csv_writer.h"

#include "byte_file.h"
#include "csv_errors.h"
#include "line_end.h"
#include "path_text.h"

namespace tabulon::csv {

namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

void appendLineEnds(std::string& out, std::string_view text) {
    constexpr std::string_view lineEnd = platformLineEnd();
    if constexpr (lineEnd == "\n") {
        out += text;
    } else {
        for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos;) {
            out += text.substr(0, lf);
            out += lineEnd;
            text.remove_prefix(lf + 1);
        }
        out += text;
    }
}

// Whether the field holds a comma, a double quote, LF or CR. One pass over the bytes: every
// field of the file goes through here.
bool needsQuotes(std::string_view field) {
    for (char c : field)
        if (c == ',' || c == '"' || c == '\n' || c == '\r') return true;
    return false;
}

}  // namespace

CsvWriter::CsvWriter(const std::filesystem::path& path, std::string_view encodingName)
    : path_(path), encoder_(encodingName), file_(path) {
    block_.reserve(kBlockBytes + kBlockBytes / 4);
}

void CsvWriter::appendField(std::string& out, std::string_view field) {
    if (!needsQuotes(field)) {
        appendLineEnds(out, field);
        return;
    }
    out += '"';
    for (std::size_t quote; (quote = field.find('"')) != std::string_view::npos;) {
        appendLineEnds(out, field.substr(0, quote + 1));
        out += '"';
        field.remove_prefix(quote + 1);
    }
    appendLineEnds(out, field);
    out += '"';
}

void CsvWriter::appendRecord(std::string& out, std::span<const std::string_view> fields) {
    if (fields.size() == 1 && fields[0].empty()) {
        out += "\"\"";
    } else {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) out += ',';
            appendField(out, fields[i]);
        }
    }
    out += platformLineEnd();
}

void CsvWriter::writeRecord(std::span<const std::string_view> fields) {
    record_.clear();
    appendRecord(record_, fields);
    writeFormedRecord(record_, [fields] { return fields; });
}

void CsvWriter::writeFormedRecord(
    std::string_view record, const std::function<std::span<const std::string_view>()>& fields) {
    // A record that cannot be encoded leaves nothing of itself in the file: the records
    // before it stay whole and no part of it follows them.
    const std::size_t recordStart = block_.size();
    try {
        encoder_.encode(record, block_);
    } catch (const text::EncodeError& error) {
        block_.resize(recordStart);
        reportEncodeError(fields(), error);
    } catch (const text::DecodeError&) {
        block_.resize(recordStart);
        throw;
    }
    ++records_;
    if (block_.size() >= kBlockBytes) flushBlock();
}

// Finds the field that holds the character, and its index within the field.
void CsvWriter::reportEncodeError(std::span<const std::string_view> fields,
                                  const text::EncodeError& error) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        try {
            text::encodeFromUtf8(fields[i], encoder_.encodingName());
        } catch (const text::EncodeError& inField) {
            throw FieldEncodeError(inField, files::utf8FromPath(path_), records_ + 1, i + 1);
        }
    }
    throw FieldEncodeError(error, files::utf8FromPath(path_), records_ + 1, 0);
}

void CsvWriter::flushBlock() {
    file_.write(block_);
    block_.clear();
}

void CsvWriter::close() { finish().commit(path_); }

output::FinishedOutput CsvWriter::finish() {
    encoder_.finish(block_);
    flushBlock();
    return file_.finish();
}

void CsvWriter::discard() noexcept { file_.discard(); }

}  // namespace tabulon::csv
