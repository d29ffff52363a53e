// Floods of records and fields that carry no text (bare line ends, commas) are read in
// bounded memory, and reading stops at the first record past the limit. Each case reads in a
// child process under an address-space limit and reports its peak resident memory; inputs are
// generated at test time (a pipe stands in for a file of a gigabyte).
#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "csv_errors.h"
#include "read_ahead_reader.h"

namespace tabulon::csv {
namespace {

namespace fs = std::filesystem;

// Under AddressSanitizer the shadow memory and the allocator's quarantine dwarf what is
// measured, and an address-space limit stops the sanitizer itself: the cases then check the
// records only.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryMeasured = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryMeasured = false;
#else
constexpr bool kMemoryMeasured = true;
#endif
#else
constexpr bool kMemoryMeasured = true;
#endif

constexpr long kPeakLimitKb = 64 * 1024;
constexpr rlim_t kAddressSpaceLimit = rlim_t{1} << 30;
constexpr std::uint64_t kRowLimit = 1'048'576;
constexpr int kChildFailed = 2;
constexpr int kChildOverMemory = 3;

// Starts body in a child under the address-space limit; the child's exit status is 0 when
// body returned true within the peak-memory limit.
int runLimited(const std::function<bool()>& body) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        rlimit limit{kAddressSpaceLimit, kAddressSpaceLimit};
        if (kMemoryMeasured) setrlimit(RLIMIT_AS, &limit);
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
            ok = false;
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        if (ok && kMemoryMeasured && usage.ru_maxrss >= kPeakLimitKb) {
            std::fprintf(stderr, "peak resident memory %ld KB\n", usage.ru_maxrss);
            _exit(kChildOverMemory);
        }
        _exit(ok ? 0 : kChildFailed);
    }
    return child;
}

int exitStatusOf(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads every record; true when the reader stopped with the error E at the expected record,
// or (no error expected) when it reached the end after the expected number of records.
template <typename E>
bool readsUntil(const fs::path& path, std::uint64_t records, ParserOptions options) {
    ReadAheadReader reader(path, "utf-8", options);
    std::vector<std::string_view> fields;
    std::uint64_t count = 0;
    try {
        while (reader.next(fields)) ++count;
    } catch (const E& e) {
        return count == records && e.record == records + 1;
    }
    return false;
}

bool readsToTheEnd(const fs::path& path, std::uint64_t records, std::size_t fieldsEach,
                   ParserOptions options) {
    ReadAheadReader reader(path, "utf-8", options);
    std::vector<std::string_view> fields;
    std::uint64_t count = 0;
    while (reader.next(fields)) {
        if (fields.size() != fieldsEach) return false;
        ++count;
    }
    return count == records;
}

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

fs::path scratchPath(const char* name) {
    return fs::temp_directory_path() / (std::string("tabulon_bounded_") + name + "_" +
                                        std::to_string(static_cast<long>(getpid())));
}

// Far more bare line ends than a sheet holds: the reader stops at the first record past the
// limit, under the same memory bound, however much of the file is left.
TEST(BoundedMemory, AFloodOfLineEndsStopsAtTheRowAfterTheLimit) {
    fs::path path = scratchPath("line_ends");
    {
        std::ofstream out(path, std::ios::binary);
        const std::string block(1 << 16, '\n');
        for (int i = 0; i < 64 * 16; ++i) out << block;  // 64 MiB: 64 times the row limit
    }
    ParserOptions options;
    options.maxRecords = kRowLimit;
    pid_t child = runLimited([&] { return readsUntil<TooManyRecords>(path, kRowLimit, options); });
    EXPECT_EQ(exitStatusOf(child), 0);
    fs::remove(path);
}

struct FloodCase {
    const char* name;
    std::string line;        // one line of the flood
    std::size_t lines;       // how many times it repeats
    std::size_t fieldsEach;  // fields of each record
};

class Floods : public ::testing::TestWithParam<FloodCase> {};

TEST_P(Floods, ReadWholeInBoundedMemory) {
    const FloodCase& c = GetParam();
    fs::path path = scratchPath(c.name);
    {
        std::ofstream file(path, std::ios::binary);
        for (std::size_t i = 0; i < c.lines; ++i) file << c.line;
    }
    ParserOptions options;
    options.maxRecords = kRowLimit;
    options.maxFields = 16'384;
    pid_t child = runLimited([&] { return readsToTheEnd(path, c.lines, c.fieldsEach, options); });
    EXPECT_EQ(exitStatusOf(child), 0);
    fs::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Floods,
    ::testing::Values(
        // 64 MB of commas in rows of the widest sheet: 64 million empty fields.
        FloodCase{"commas", std::string(16'383, ',') + "\n", 4'096, 16'384},
        // Bare line ends up to the row limit: a million records without fields.
        FloodCase{"line_ends", "\n", 1'048'576, 0},
        // Empty quoted fields: no text, eight million fields.
        FloodCase{"empty_quoted", repeated("\"\",", 15) + "\"\"\n", 500'000, 16}),
    [](const ::testing::TestParamInfo<FloodCase>& param) { return std::string(param.param.name); });

TEST(BoundedMemory, AFloodOfCommasWithoutALineEndStopsAtTheColumnLimit) {
    fs::path path = scratchPath("one_line");
    std::ofstream(path, std::ios::binary) << std::string(std::size_t{32} << 20, ',');
    ParserOptions options;
    options.maxFields = 16'384;
    pid_t child = runLimited([&] { return readsUntil<TooManyFields>(path, 0, options); });
    EXPECT_EQ(exitStatusOf(child), 0);
    fs::remove(path);
}

}  // namespace
}  // namespace tabulon::csv

#endif
