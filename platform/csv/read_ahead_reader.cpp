#include "read_ahead_reader.h"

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

ReadAheadReader::ReadAheadReader(const std::filesystem::path& path, text::ReadingPlan plan,
                                 ParserOptions options)
    : reader_(path, std::move(plan), std::move(options)), thread_([this] { readBatches(); }) {}

ReadAheadReader::~ReadAheadReader() { stop(); }

void ReadAheadReader::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::string ReadAheadReader::stopAndNameEncoding() {
    stop();
    return reader_.encodingName();
}

ReadAheadReader::Batch ReadAheadReader::takeSpare() {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) return Batch{};
    Batch batch = std::move(spare_.back());
    spare_.pop_back();
    batch.clear();
    return batch;
}

void ReadAheadReader::readBatches() {
    std::vector<std::string_view> fields;
    for (;;) {
        Batch batch = takeSpare();
        try {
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
        bool last = batch.last;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || ready_.size() < kBatchesAhead; });
            if (stopping_) return;
            ready_.push_back(std::move(batch));
        }
        changed_.notify_all();
        if (last) return;
    }
}

void ReadAheadReader::nextBatch() {
    {
        std::unique_lock lock(mutex_);
        spare_.push_back(std::move(current_));
        changed_.wait(lock, [this] { return !ready_.empty(); });
        current_ = std::move(ready_.front());
        ready_.pop_front();
    }
    changed_.notify_all();
    record_ = 0;
}

bool ReadAheadReader::next(std::vector<std::string_view>& fields) {
    while (record_ == current_.recordEnds.size()) {
        if (current_.last) {
            if (current_.error) std::rethrow_exception(std::exchange(current_.error, nullptr));
            return false;
        }
        nextBatch();
    }
    fields.clear();
    std::size_t firstField = record_ == 0 ? 0 : current_.recordEnds[record_ - 1];
    std::size_t start = firstField == 0 ? 0 : current_.fieldEnds[firstField - 1];
    for (std::size_t f = firstField; f < current_.recordEnds[record_]; ++f) {
        fields.emplace_back(current_.text.data() + start, current_.fieldEnds[f] - start);
        start = current_.fieldEnds[f];
    }
    ++record_;
    return true;
}

}  // namespace tabulon::csv
