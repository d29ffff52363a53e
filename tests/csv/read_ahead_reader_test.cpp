/*
 * Compares ReadAheadReader with CsvReader over one and the same file: the records and the error
 * text that either gives must be equal. A test first writes its bytes to the fixture's path, then
 * direct() and ahead() each run one reader to its end or its error, and readUntilTheEnd folds the
 * outcome into one comparable pair. The remaining tests hold a reader themselves, to look at a
 * field limit, at destruction before the end and at constructors that throw.
 */
#include "read_ahead_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codec.h"
#include "csv_errors.h"
#include "csv_reader.h"

namespace tabulon::csv {
namespace {

namespace fs = std::filesystem;
using Records = std::vector<std::vector<std::string>>;

// The records a reader gives up to its end or its error, and the error's text.
template <typename Reader>
std::pair<Records, std::string> readUntilTheEnd(Reader& reader) {
    Records records;
    // The views are overwritten by the next call, so each record is copied into strings of its
    // own.
    std::vector<std::string_view> fields;
    try {
        while (reader.next(fields)) records.emplace_back(fields.begin(), fields.end());
    } catch (const std::exception& e) {
        return {records, e.what()};
    }
    return {records, ""};
}

class ReadAhead : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name in the path keeps tests that run at the same time off each other's file.
        path_ = fs::temp_directory_path() /
                ("tabulon_read_ahead_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    void TearDown() override { fs::remove(path_); }

    // The stream closes at the end of the statement, so a reader opened next sees every byte;
    // binary mode keeps byte offsets exact.
    void write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }

    // Many batches' worth of records of every shape: empty records, empty and quoted fields,
    // line breaks inside fields, records of different lengths.
    static std::string manyRecords() {
        std::string bytes;
        // For i = 8 the record has four fields: 8, then x," with eight q and a line break, then an
        // empty one, then 1.
        for (int i = 0; bytes.size() < 12 * ReadAheadReader::kBatchBytes; ++i) {
            bytes += std::to_string(i) + ",\"x,\"\"" + std::string(i % 50, 'q') + "\n\",," +
                     std::string(i % 7, '1') + (i % 11 == 0 ? "\n\n" : "\n");
        }
        return bytes;
    }

    std::pair<Records, std::string> direct(const char* encoding) {
        CsvReader reader(path_, encoding);
        return readUntilTheEnd(reader);
    }
    std::pair<Records, std::string> ahead(const char* encoding) {
        ReadAheadReader reader(path_, encoding);
        return readUntilTheEnd(reader);
    }

    fs::path path_;
};

TEST_F(ReadAhead, GivesTheRecordsOfTheDirectReaderAcrossManyBatches) {
    write(manyRecords());
    auto expected = direct("utf-8");
    // Two readers that both gave nothing would also compare equal.
    ASSERT_GT(expected.first.size(), 50'000u);
    EXPECT_EQ(ahead("utf-8"), expected);
}

TEST_F(ReadAhead, AnErrorComesAfterTheRecordsBeforeIt) {
    std::string bytes = manyRecords() + "end\n\xFF\n";
    write(bytes);
    auto expected = direct("utf-8");
    // The bad byte is last but one, with only a line break after it.
    ASSERT_NE(expected.second.find("at byte offset " + std::to_string(bytes.size() - 2)),
              std::string::npos)
        << expected.second;
    EXPECT_EQ(ahead("utf-8"), expected);
}

TEST_F(ReadAhead, AFileSmallerThanABatchGivesTheDirectReadersRecordsAndErrors) {
    // Read on the caller's thread: the same records, and the error after the records before it.
    const std::string shapes[] = {
        "",
        "a,b\n\n\"c,\"\"d\"\"\ne\n\",,\n",
        "no line end",
        "first\n\xFF\nnever\n",
        manyRecords().substr(0, ReadAheadReader::kBatchBytes - 1),
    };
    for (const std::string& bytes : shapes) {
        write(bytes);
        EXPECT_EQ(ahead("utf-8"), direct("utf-8")) << bytes.substr(0, 40);
    }
}

TEST_F(ReadAhead, LimitErrorsArriveAsTheReaderThrowsThem) {
    write("a,b\n" + std::string(100, 'x') + "\nc\n");
    ParserOptions options;
    options.maxFieldBytes = 10;
    ReadAheadReader reader(path_, "utf-8", options);
    std::vector<std::string_view> fields;
    ASSERT_TRUE(reader.next(fields));
    EXPECT_EQ(fields, (std::vector<std::string_view>{"a", "b"}));
    EXPECT_THROW(reader.next(fields), FieldTooLong);
    // After the error the reader is at its end: the record "c" is not given.
    EXPECT_FALSE(reader.next(fields));
}

TEST_F(ReadAhead, StoppingEarlyEndsTheReadingThread) {
    write(manyRecords());
    { ReadAheadReader untouched(path_, "utf-8"); }
    ReadAheadReader reader(path_, "utf-8");
    std::vector<std::string_view> fields;
    ASSERT_TRUE(reader.next(fields));
    EXPECT_EQ(fields.front(), "0");
}  // the destructor returns although most of the file is unread

TEST_F(ReadAhead, OpeningFailsOnTheCallersThread) {
    // Nothing is written yet, so the path names no file; the next case needs one, to fail on the
    // encoding alone.
    EXPECT_THROW(ReadAheadReader(path_, "utf-8"), FileError);
    write("a\n");
    EXPECT_THROW(ReadAheadReader(path_, "no-such-encoding"), text::UnknownEncoding);
}

}  // namespace
}  // namespace tabulon::csv
