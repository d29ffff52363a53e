/*
 * Writes small archives with the zip writer and has libzip read them as an independent judge. Each
 * member is opened, given data that a separate deflater has already compressed, and ended with the
 * CRC-32 and size of its original content; after the last member the archive is finished and then
 * the file closed. The same members are written with two zip64 thresholds, so both record layouts
 * pass through the same reader.
 */
#include "zip_writer.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "raw_deflater.h"

namespace tabulon::workbook {
namespace {

namespace fs = std::filesystem;

struct Member {
    std::string name;
    std::string content;
};

// The members as libzip reads them, checking local headers against the central directory and
// every CRC-32.
std::vector<Member> readArchive(const fs::path& path) {
    int error = 0;
    // The deleter zip_discard closes the archive without writing anything, also when an exception
    // leaves the function.
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(path.string().c_str(), ZIP_CHECKCONS | ZIP_RDONLY, &error), zip_discard);
    if (!archive) throw std::runtime_error("libzip refuses the archive: " + std::to_string(error));
    std::vector<Member> members;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive.get(), 0); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0)
            throw std::runtime_error("stat");
        // Declared after archive, so each member is closed before the archive it belongs to.
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
            zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0), zip_fclose);
        // stat.size is the uncompressed size. An empty member gives an empty buffer and a read of
        // 0 bytes, which still matches.
        std::string content(stat.size, '\0');
        zip_int64_t got = zip_fread(file.get(), content.data(), stat.size);
        char extra;
        // Reading past the end makes libzip compare the CRC-32.
        if (got != static_cast<zip_int64_t>(stat.size) || zip_fread(file.get(), &extra, 1) != 0)
            throw std::runtime_error(std::string("cannot read ") + stat.name);
        members.push_back({stat.name, content});
    }
    return members;
}

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces stand for a default iterator, which marks the end of the stream.
    return {std::istreambuf_iterator<char>(in), {}};
}

struct ArchiveCase {
    const char* label;
    // Handed to the writer as its threshold. With 0 even these small sizes take the zip64 path, so
    // no archive of several gigabytes is needed.
    std::uint64_t zip64Above;
    bool zip64Records;
};

class ZipArchive : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(ZipArchive, EveryReaderCheckPasses) {
    const ArchiveCase& c = GetParam();
    const fs::path path = fs::temp_directory_path() / ("tabulon_zip_" + std::string(c.label));
    std::string big;
    // The text ends just past 2'000'000 bytes, which makes seven pieces of up to 300'000 bytes
    // below.
    for (int i = 0; big.size() < 2'000'000; ++i) big += "<row r=\"" + std::to_string(i) + "\"/>";
    const std::vector<Member> members = {
        {"[Content_Types].xml", "<Types/>"}, {"empty.xml", ""}, {"xl/worksheets/sheet1.xml", big}};
    {
        PackageFile file(path);
        ZipWriter zip(file, c.zip64Above);
        for (const Member& member : members) {
            zip.beginEntry(member.name);
            RawDeflater deflater;
            std::vector<std::uint8_t> out;
            // Streamed in pieces, as the sheet is.
            for (std::size_t at = 0; at < member.content.size(); at += 300'000) {
                deflater.deflate(std::string_view(member.content).substr(at, 300'000),
                                 RawDeflater::Flush::None, out);
                zip.appendEntryData({reinterpret_cast<const char*>(out.data()), out.size()});
                // The deflater appends to out, so without this the next round would write the
                // earlier bytes again.
                out.clear();
            }
            // An empty final call ends the stream. For empty.xml the loop above doesn't run, and
            // this is the only call, which still yields a valid stream.
            deflater.deflate({}, RawDeflater::Flush::Final, out);
            zip.appendEntryData({reinterpret_cast<const char*>(out.data()), out.size()});
            // Both values describe the uncompressed content and are handed over only after the
            // data, as a streaming caller knows them only then.
            zip.endEntry(crc32Update(0, member.content), member.content.size());
        }
        zip.finish();
        file.close();
    }
    std::vector<Member> read = readArchive(path);
    // A wrong count stops the test before the loop indexes read.
    ASSERT_EQ(read.size(), members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(read[i].name, members[i].name);
        EXPECT_EQ(read[i].content, members[i].content) << members[i].name;
    }
    const std::string bytes = fileBytes(path);
    // These four bytes are the signature of the zip64 end of central directory record, which must
    // be present in the zip64 case and absent in the plain one.
    EXPECT_EQ(bytes.find("PK\x06\x06") != std::string::npos, c.zip64Records);
    fs::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZipArchive,
                         ::testing::Values(ArchiveCase{"plain", 0xFFFFFFFEu, false},
                                           // every size and offset beyond the 32-bit limit
                                           ArchiveCase{"zip64", 0, true}),
                         [](const auto& param) { return std::string(param.param.label); });

}  // namespace
}  // namespace tabulon::workbook
