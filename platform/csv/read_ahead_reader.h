#pragma once
// A CsvReader that decodes and parses on a thread of its own, a few batches of records ahead
// of its caller, so that reading a file overlaps with what the caller does with the records
// (writing a workbook). Records, and an error of the reader, reach the caller in file order:
// every record before the failure first, then the error itself. Memory stays bounded: at most
// kBatchesAhead batches wait at any time, each ending once it holds kBatchBytes of text,
// kBatchRecords records or kBatchFields fields, whichever comes first (empty records and
// empty fields add no text, so text alone would not bound a flood of line ends or commas).
// A file smaller than one batch of text is read on the caller's thread: its records would
// arrive in one batch at its end, so that a thread would add its start and nothing beside.

#include <cstddef>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bounded_channel.h"
#include "csv_reader.h"

namespace tabulon::csv {

class ReadAheadReader {
  public:
    static constexpr std::size_t kBatchBytes = std::size_t{256} << 10;
    static constexpr std::size_t kBatchRecords = 16384;
    static constexpr std::size_t kBatchFields = 65536;
    static constexpr std::size_t kBatchesAhead = 4;

    // Opens the file on the caller's thread: throws as CsvReader's constructor does.
    ReadAheadReader(const std::filesystem::path& path, std::string_view encodingName,
                    ParserOptions options = {});
    ReadAheadReader(const std::filesystem::path& path, text::ReadingPlan plan,
                    ParserOptions options = {});
    // Stops the reading thread wherever it is and waits for it.
    ~ReadAheadReader();
    ReadAheadReader(const ReadAheadReader&) = delete;
    ReadAheadReader& operator=(const ReadAheadReader&) = delete;

    // As CsvReader::next: the next record's fields (views valid until the next call), false
    // at the end of the file, the reader's errors rethrown here.
    bool next(std::vector<std::string_view>& fields);

    // Stops the reading thread, then names the encoding the file was being read in (empty
    // while only ASCII had been read): for the caller that gives up on this reading.
    std::string stopAndNameEncoding();

  private:
    // Records back to back: the text of every field, where each field ends, where each
    // record's fields end; after the last record, the end of the file or the reader's error.
    struct Batch {
        std::string text;
        std::vector<std::size_t> fieldEnds;
        std::vector<std::size_t> recordEnds;
        bool last = false;
        std::exception_ptr error;
        void clear();
        bool full() const;
    };

    void readBatches();
    void nextBatch();  // waits for the next batch and makes it the current one
    bool nextOnThisThread(std::vector<std::string_view>& fields);
    void stop();

    CsvReader reader_;
    bool ahead_;              // read on a thread of its own
    bool endedHere_ = false;  // without one: the end or an error was given
    BoundedChannel<Batch> ready_{kBatchesAhead};
    BoundedChannel<Batch> spare_{kBatchesAhead + 2};  // more than there are batches: never full

    Batch current_;
    std::size_t record_ = 0;  // the next record of current_ to hand out
    std::thread thread_;      // last: started once everything above exists
};

}  // namespace tabulon::csv
