/*
 * Splits text into records on demand: next reads one field after another, and every look at the
 * input goes through available, which pulls more text when too little is left. Field text collects
 * in store_ with its end offsets in ends_, and the views are made only when the record is
 * complete, since a growing store_ may move. A refill also shifts text_ and resets pos_, so no
 * offset into text_ may be kept across a call that can refill.
 */
#include "record_parser.h"

#include <stdexcept>

#include "csv_errors.h"

namespace tabulon::csv {

namespace {

std::uint8_t byteOf(char c) { return static_cast<std::uint8_t>(c); }

}  // namespace

RecordParser::RecordParser(TextSource source, ParserOptions options)
    : source_(std::move(source)), options_(std::move(options)) {
    if (options_.delimiter.empty()) throw std::invalid_argument("empty CSV delimiter");
    // These tables mark the bytes that stop a fast scan. A quote does not stop an unquoted run,
    // nor a delimiter a quoted one; of a longer delimiter only the first byte is marked.
    for (bool* table : {specialUnquoted_, specialQuoted_}) {
        table[byteOf('\r')] = true;
        table[byteOf('\n')] = true;
    }
    specialUnquoted_[byteOf(options_.delimiter[0])] = true;
    specialQuoted_[byteOf('"')] = true;
}

bool RecordParser::available(std::size_t count) {
    // Loops because a block may add too little text, and tests the size again after the source's
    // last call, which may still have appended some.
    while (text_.size() - pos_ < count) {
        if (sourceDone_) return false;
        text_.erase(0, pos_);
        pos_ = 0;
        if (!source_(text_)) sourceDone_ = true;
    }
    return true;
}

bool RecordParser::atDelimiter() {
    const std::string& d = options_.delimiter;
    // Input that ends inside a longer delimiter is no delimiter: with "||", a final "a|" is the
    // field "a|".
    if (!available(d.size())) return false;
    return text_.compare(pos_, d.size(), d) == 0;
}

void RecordParser::appendToField(std::size_t from, std::size_t to) {
    std::size_t fieldStart = ends_.empty() ? 0 : ends_.back();
    // Checked before appending, so an oversized run is never stored: with a limit of 5 and 3 bytes
    // held, a run of 3 throws and a run of 2 fits.
    if (store_.size() - fieldStart + (to - from) > options_.maxFieldBytes) {
        throw FieldTooLong(records_ + 1, ends_.size() + 1, options_.maxFieldBytes);
    }
    store_.append(text_, from, to - from);
}

void RecordParser::appendToField(char c) {
    std::size_t fieldStart = ends_.empty() ? 0 : ends_.back();
    if (store_.size() - fieldStart + 1 > options_.maxFieldBytes) {
        throw FieldTooLong(records_ + 1, ends_.size() + 1, options_.maxFieldBytes);
    }
    store_ += c;
}

void RecordParser::endField() {
    if (ends_.size() == options_.maxFields) throw TooManyFields(records_ + 1, options_.maxFields);
    ends_.push_back(store_.size());
}

bool RecordParser::endOfLine() {
    if (!available(1)) return false;
    char c = text_[pos_];
    if (c == '\n') {
        ++pos_;
        return true;
    }
    if (c != '\r') return false;
    ++pos_;
    // The refill in available lets a CR LF split between two blocks count as one line end.
    if (available(1) && text_[pos_] == '\n') ++pos_;
    return true;
}

// From just after the opening quote to just after the closing one (or the end of input).
void RecordParser::readQuoted() {
    for (;;) {
        if (!available(1)) return;
        std::size_t run = pos_;
        while (run < text_.size() && !specialQuoted_[byteOf(text_[run])]) ++run;
        appendToField(pos_, run);
        pos_ = run;
        if (pos_ == text_.size()) continue;
        if (text_[pos_] == '"') {
            ++pos_;
            // A doubled quote continues the field, so "a""b" in the input gives a"b; otherwise the
            // first quote was the closing one.
            if (available(1) && text_[pos_] == '"') {
                appendToField('"');
                ++pos_;
                continue;
            }
            return;
        }
        endOfLine();  // any line end inside quotes is one LF of the field
        appendToField('\n');
    }
}

// Up to the next delimiter, line end or the end of input, none of them consumed.
void RecordParser::readUnquoted() {
    for (;;) {
        if (!available(1)) return;
        std::size_t run = pos_;
        while (run < text_.size() && !specialUnquoted_[byteOf(text_[run])]) ++run;
        appendToField(pos_, run);
        pos_ = run;
        if (pos_ == text_.size()) continue;
        char c = text_[pos_];
        // The character was copied to c because atDelimiter may refill and shift text_.
        if (c == '\r' || c == '\n' || atDelimiter()) return;
        appendToField(c);  // the delimiter's first character, not followed by the rest
        ++pos_;
    }
}

bool RecordParser::next(std::vector<std::string_view>& fields) {
    fields.clear();
    store_.clear();
    ends_.clear();
    if (!available(1)) return false;
    // Tested only when more input exists, so a file of exactly maxRecords records ends normally.
    if (records_ == options_.maxRecords) throw TooManyRecords(records_ + 1, options_.maxRecords);
    if (endOfLine()) {  // an empty line: a record without fields
        ++records_;
        return true;
    }
    for (;;) {
        // At the start of a field.
        if (!atDelimiter()) {
            if (available(1) && text_[pos_] == '"') {
                ++pos_;
                readQuoted();
            }
            // Also runs after a closing quote, to append what follows: "a"b gives ab.
            readUnquoted();
        }
        endField();
        // After a delimiter another field always follows, even at the end of input: "a," is two
        // fields, the second empty.
        if (atDelimiter()) {
            pos_ += options_.delimiter.size();
            continue;
        }
        endOfLine();  // or the end of input
        break;
    }
    ++records_;
    std::size_t start = 0;
    for (std::size_t end : ends_) {
        fields.emplace_back(store_.data() + start, end - start);
        start = end;
    }
    return true;
}

}  // namespace tabulon::csv
