/*
 * Checks CSV reading and writing through real files in a scratch folder that is made before each
 * test and removed after it. Reading cases put raw bytes in a file and compare the records that
 * come out. Writing cases send records through CsvWriter, close it, then compare the file's exact
 * bytes or read it again. Failures are judged by the exception's type and by what it carries, such
 * as a byte offset or a record and field number.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "csv_errors.h"
#include "csv_reader.h"
#include "csv_writer.h"
#include "file_contents.h"
#include "line_end.h"

namespace tabulon::csv {
namespace {

namespace fs = std::filesystem;
using testdoubles::contents;
using Records = std::vector<std::vector<std::string>>;

class CsvFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tabulon_csv_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        // The name of a parameterised test, such as WritesAndReadsBack/plain, holds a slash, so
        // the path is nested and its parent has to be made too.
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, const std::string& bytes) {
        fs::path path = dir_ / name;
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before a reader gets the path.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static Records readAll(const fs::path& path, const char* encoding,
                           std::string delimiter = ",") {
        CsvReader reader(path, encoding, ParserOptions{std::move(delimiter)});
        Records records;
        std::vector<std::string_view> fields;
        while (reader.next(fields)) records.emplace_back(fields.begin(), fields.end());
        return records;
    }
    static void writeAll(const fs::path& path, const char* encoding, const Records& records) {
        CsvWriter writer(path, encoding);
        for (const auto& record : records) {
            std::vector<std::string_view> fields(record.begin(), record.end());
            writer.writeRecord(fields);
        }
        writer.close();
    }
    fs::path dir_;
};

TEST_F(CsvFiles, ReadsGbkAndUtf8SigFiles) {
    EXPECT_EQ(readAll(write("g.csv", "\xC4\xE3,\"\xBA\xC3\r\n!\"\r\n"), "gbk"),
              (Records{{"你", "好\n!"}}));
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows: \xBFa would be one escape.
    EXPECT_EQ(readAll(write("u.csv",
                            "\xEF\xBB\xBF"
                            "a,b\n"),
                      "utf-8-sig"),
              (Records{{"a", "b"}}));
    // Read as plain utf-8, the mark is kept as text, so the first field begins with U+FEFF.
    EXPECT_EQ(readAll(write("k.csv",
                            "\xEF\xBB\xBF"
                            "a,b\n"),
                      "utf-8"),
              (Records{{"\uFEFF"
                        "a",
                        "b"}}));
}

TEST_F(CsvFiles, DecodeErrorCarriesTheFileOffsetAcrossBlocks) {
    // The letters fill offsets 0 to 2,999,999 and the line feed takes 3,000,000, so the bad byte
    // is at 3,000,001. An offset counted from the start of a later block would come out smaller.
    std::string bytes(3'000'000, 'a');
    bytes += "\n\xFF\n";
    fs::path path = write("big.csv", bytes);
    try {
        readAll(path, "utf-8");
        FAIL() << "no error";
    } catch (const text::DecodeError& e) {
        EXPECT_EQ(e.byteOffset, 3'000'001u);
    }
}

#ifndef _WIN32
// A FIFO under an input's name is refused at once instead of waiting for a writer.
TEST_F(CsvFiles, AFifoIsRefusedWithoutWaiting) {
    fs::path fifo = dir_ / "fifo.csv";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    try {
        CsvReader reader(fifo, "utf-8");
        FAIL() << "a FIFO was opened";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
    }
}
#endif

TEST_F(CsvFiles, MissingFileAndUnknownEncoding) {
    EXPECT_THROW(CsvReader(dir_ / "none.csv", "utf-8"), FileError);
    EXPECT_THROW(CsvReader(write("x.csv", "a"), "no-such"), text::UnknownEncoding);
    try {
        CsvReader reader(dir_ / "none.csv", "utf-8");
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("none.csv"), std::string::npos);
        EXPECT_FALSE(e.cause.empty());
    }
}

struct WriteCase {
    const char* label;
    Records records;
    std::string expected;   // with LF line ends; the platform's line end replaces each
    Records readBack = {};  // when the reader's dialect gives other texts (CR read as LF)
};

class WriterDialect : public CsvFiles, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriterDialect, WritesAndReadsBack) {
    const WriteCase& c = GetParam();
    fs::path path = dir_ / "out.csv";
    writeAll(path, "utf-8", c.records);
    std::string expected;
    // Line feeds inside quoted fields are replaced as well, so the writer is expected to give
    // embedded line breaks the platform's line end too, while a lone CR stays as it is.
    for (char ch : c.expected) {
        if (ch == '\n') {
            expected += platformLineEnd();
        } else {
            expected += ch;
        }
    }
    EXPECT_EQ(contents(path), expected);
    // An empty readBack means that the records must come back unchanged.
    EXPECT_EQ(readAll(path, "utf-8"), c.readBack.empty() ? c.records : c.readBack);
}

// A record of one empty field is written as a pair of quotes, because a bare line end reads back
// as a record without fields, which is how empty_record writes its middle record. The CR in the
// quoting case is written unchanged but read as LF, so that case needs its own readBack.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriterDialect,
    ::testing::Values(WriteCase{"plain", {{"a", "b"}, {"1", "2"}}, "a,b\n1,2\n"},
                      WriteCase{"quotes_when_needed",
                                {{"x,y", "say \"hi\"", "two\nlines", "cr\rhere", "ok"}},
                                "\"x,y\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\rhere\",ok\n",
                                {{"x,y", "say \"hi\"", "two\nlines", "cr\nhere", "ok"}}},
                      WriteCase{"one_empty_field", {{""}, {"", ""}}, "\"\"\n,\n"},
                      WriteCase{"empty_record", {{"a"}, {}, {"b"}}, "a\n\nb\n"},
                      WriteCase{"spaces_and_semicolons_unquoted", {{" a ", "b;c"}}, " a ,b;c\n"}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(CsvFiles, WriterEncodesGbkAndUtf8SigMark) {
    writeAll(dir_ / "g.csv", "gbk", {{"你", "€"}});
    EXPECT_EQ(contents(dir_ / "g.csv"),
              std::string("\xC4\xE3,\x80") + std::string(platformLineEnd()));
    writeAll(dir_ / "s.csv", "utf-8-sig", {{"a"}});
    EXPECT_EQ(contents(dir_ / "s.csv"),
              "\xEF\xBB\xBF"
              "a" +
                  std::string(platformLineEnd()));
}

TEST_F(CsvFiles, EmptyUtf8SigFileHoldsItsMark) {
    // The mark is expected although no record was written, so it cannot depend on the first
    // record.
    writeAll(dir_ / "empty.csv", "utf-8-sig", {});
    EXPECT_EQ(contents(dir_ / "empty.csv"), "\xEF\xBB\xBF");
    writeAll(dir_ / "empty8.csv", "utf-8", {});
    EXPECT_EQ(contents(dir_ / "empty8.csv"), "");
}

TEST_F(CsvFiles, UnencodableCharacterNamesFileRecordFieldAndCharacter) {
    CsvWriter writer(dir_ / "bad.csv", "gbk");
    std::array<std::string_view, 2> first{"a", "b"};
    writer.writeRecord(first);
    // Record and field are counted from 1 but the character index from 0: x has index 0 and U+200B
    // index 1.
    std::array<std::string_view, 3> second{"ok", "x\u200By", "z"};
    try {
        writer.writeRecord(second);
        FAIL() << "no error";
    } catch (const FieldEncodeError& e) {
        EXPECT_EQ(e.character, U'\u200B');
        EXPECT_EQ(e.record, 2u);
        EXPECT_EQ(e.field, 2u);
        EXPECT_EQ(e.charIndex, 1u);
        std::string what = e.what();
        EXPECT_NE(what.find("bad.csv"), std::string::npos) << what;
        EXPECT_NE(what.find("U+200B"), std::string::npos) << what;
    }
    writer.discard();
    EXPECT_FALSE(fs::exists(dir_ / "bad.csv"));
}

TEST_F(CsvFiles, ARecordThatCannotBeEncodedLeavesNothingOfItself) {
    CsvWriter writer(dir_ / "kept.csv", "gbk");
    std::array<std::string_view, 1> first{"a"};
    writer.writeRecord(first);
    // The first field can be encoded and the second cannot, so a writer that sent out each field
    // as it went would leave half a record in the file. The earlier record must survive and the
    // writer must still close.
    std::array<std::string_view, 2> second{"written before the bad field", "\U0001F600"};
    EXPECT_THROW(writer.writeRecord(second), FieldEncodeError);
    writer.close();
    EXPECT_EQ(contents(dir_ / "kept.csv"), "a" + std::string(platformLineEnd()));
}

TEST_F(CsvFiles, LargeOutputIsWrittenWhole) {
    Records records;
    // The second field holds a comma and a quote, so it needs quoting and doubling: record 7
    // becomes 7,"值,""7". The whole file comes to nearly 2 MB.
    for (int i = 0; i < 100000; ++i)
        records.push_back({std::to_string(i), "值,\"" + std::to_string(i)});
    writeAll(dir_ / "large.csv", "gb18030", records);
    EXPECT_EQ(readAll(dir_ / "large.csv", "gb18030"), records);
}

}  // namespace
}  // namespace tabulon::csv
