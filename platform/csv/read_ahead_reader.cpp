/*
 * Runs a CsvReader on a second thread and hands its records over in batches through two channels:
 * filled batches travel through ready_, and used ones come back through spare_ so that their
 * buffers can serve again. next() cuts its views out of current_, which the reading thread never
 * touches, and fetches another batch when that one is used up. A file known to be smaller than one
 * batch needs neither thread nor channels, and next() reads it directly.
 */
#include "read_ahead_reader.h"

#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

namespace tabulon::csv {

void ReadAheadReader::Batch::clear() {
    text.clear();
    fieldEnds.clear();
    recordEnds.clear();
    last = false;
    error = nullptr;
}

bool ReadAheadReader::Batch::full() const {
    return text.size() >= kBatchBytes || recordEnds.size() >= kBatchRecords ||
           fieldEnds.size() >= kBatchFields;
}

ReadAheadReader::ReadAheadReader(const std::filesystem::path& path, std::string_view encodingName,
                                 ParserOptions options)
    : ReadAheadReader(path, text::ReadingPlan::exactly(std::string(encodingName)),
                      std::move(options)) {}

namespace {

bool smallerThanABatch(const std::filesystem::path& path) {
    std::error_code unknown;
    const std::uintmax_t size = std::filesystem::file_size(path, unknown);
    // A size that cannot be told counts as large, so such a file gets the thread.
    return !unknown && size < ReadAheadReader::kBatchBytes;
}

}  // namespace

ReadAheadReader::ReadAheadReader(const std::filesystem::path& path, text::ReadingPlan plan,
                                 ParserOptions options)
    : reader_(path, std::move(plan), std::move(options)), ahead_(!smallerThanABatch(path)) {
    if (ahead_) thread_ = std::thread([this] { readBatches(); });
}

ReadAheadReader::~ReadAheadReader() { stop(); }

void ReadAheadReader::stop() {
    // Cancelling comes before the join: a reading thread waiting on a full ready_ would otherwise
    // never end.
    ready_.cancel();
    if (thread_.joinable()) thread_.join();
}

std::string ReadAheadReader::stopAndNameEncoding() {
    stop();
    return reader_.encodingName();
}

void ReadAheadReader::readBatches() {
    std::vector<std::string_view> fields;
    for (;;) {
        Batch batch = spare_.tryPop().value_or(Batch{});
        batch.clear();
        try {
            // Checked between records, so a batch may pass a limit by part of one record, but no
            // record is split.
            while (!batch.full()) {
                if (!reader_.next(fields)) {
                    batch.last = true;
                    break;
                }
                for (std::string_view field : fields) {
                    batch.text.append(field);
                    batch.fieldEnds.push_back(batch.text.size());
                }
                batch.recordEnds.push_back(batch.fieldEnds.size());
            }
        } catch (...) {
            batch.error = std::current_exception();
            batch.last = true;
        }
        // Read before the push, which moves the batch away.
        const bool last = batch.last;
        if (!ready_.push(std::move(batch)) || last) return;  // stopped, or the file has ended
    }
}

void ReadAheadReader::nextBatch() {
    spare_.push(std::move(current_));
    // The reading thread ends after its last batch, so a batch comes unless stop() ran.
    std::optional<Batch> next = ready_.pop();
    current_ = next ? std::move(*next) : Batch{};
    // With no batch to take, an empty last one makes next() return false instead of waiting again.
    current_.last = current_.last || !next;
    record_ = 0;
}

bool ReadAheadReader::nextOnThisThread(std::vector<std::string_view>& fields) {
    if (endedHere_) return false;
    try {
        if (reader_.next(fields)) return true;
    } catch (...) {
        endedHere_ = true;
        throw;
    }
    endedHere_ = true;
    return false;
}

bool ReadAheadReader::next(std::vector<std::string_view>& fields) {
    if (!ahead_) return nextOnThisThread(fields);
    // A loop, because a batch can be empty: a file of exactly 16384 short records fills one batch,
    // and the next holds only the end.
    while (record_ == current_.recordEnds.size()) {
        if (current_.last) {
            // The exchange clears the error, so it is thrown once and later calls return false.
            if (current_.error) std::rethrow_exception(std::exchange(current_.error, nullptr));
            return false;
        }
        nextBatch();
    }
    fields.clear();
    std::size_t firstField = record_ == 0 ? 0 : current_.recordEnds[record_ - 1];
    // With fieldEnds {1, 3, 6} and recordEnds {2, 3}, the second record starts at field 2 and its
    // text at 3, giving one view of bytes 3 to 6.
    std::size_t start = firstField == 0 ? 0 : current_.fieldEnds[firstField - 1];
    for (std::size_t f = firstField; f < current_.recordEnds[record_]; ++f) {
        fields.emplace_back(current_.text.data() + start, current_.fieldEnds[f] - start);
        start = current_.fieldEnds[f];
    }
    ++record_;
    return true;
}

}  // namespace tabulon::csv
