// A conversion killed in the middle of a big file leaves nothing under the file's final name:
// after SIGINT, SIGTERM, SIGHUP (a closed terminal) or SIGPIPE (a closed pipe) nothing at all,
// after SIGKILL at most the hidden temporary, which the next run into the folder removes. Two
// conversions at once into one folder leave each file whole, as one of them wrote it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../test_names.h"
#include "child_conversion.h"
#include "xlsx_cells.h"
#include "xlsx_fixture.h"

namespace tabulon::testdoubles {
namespace {

namespace fs = std::filesystem;

// A workbook of one sheet: rows of `first`, then the row number, then two fixed numbers.
void writeBigWorkbook(const fs::path& path, int first, int rows) {
    std::string data;
    data.reserve(static_cast<std::size_t>(rows) * 110);
    for (int r = 1; r <= rows; ++r) {
        const std::string n = std::to_string(r);
        data += row(r, num("A" + n, std::to_string(first)) + num("B" + n, n) +
                           num("C" + n, "1234567.25") + num("D" + n, "0.125"));
    }
    writeWorkbook(path, {{{"Sheet1", data, {}, false}}, {}, false});
}

void writeBigCsv(const fs::path& path, int first, int rows) {
    std::ofstream out(path, std::ios::binary);
    for (int r = 1; r <= rows; ++r) out << first << ',' << r << ",some text,0.125\n";
}

struct Conversion {
    const char* command;
    const char* input;   // the input's name in the source folder
    const char* output;  // the final name of its output in the save folder
    void (*write)(const fs::path&, int, int);
    // How big the temporary grows before the output's first bytes reach the file: the CSV
    // writer writes in blocks of 1 MiB; the workbook is written only when it is closed.
    std::uintmax_t bytesInWork;
    // Rows enough that the conversion is still in work when its folder is looked at again
    // (CSV to XLSX is several times faster than XLSX to CSV).
    int interruptedRows;
};

const Conversion kXlsxToCsv{
    "xlsx2csv", "book.xlsx", "book_Sheet1.csv", writeBigWorkbook, std::uintmax_t{1} << 20, 250'000};
const Conversion kCsvToXlsx{"csv2xlsx", "table.csv", "table.xlsx", writeBigCsv, 0, 1'000'000};

// The output's temporary once it holds at least `bytes` and is alone in the folder (the
// XLSX writer's own working file, briefly named "tmp.*" while it is set up, is gone then: the
// conversion is in its rows); none when the child ended first.
std::optional<fs::path> temporaryInWork(ChildConversion& child, const fs::path& folder,
                                        std::uintmax_t bytes) {
    while (child.running()) {
        std::error_code ec;
        std::optional<fs::path> found;
        bool others = false;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            if (!isTemporaryName(entry.path()))
                others = true;
            else if (entry.file_size(ec) >= bytes && !ec)
                found = entry.path();
        }
        if (found && !others) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

struct InterruptionCase {
    const char* what;
    const Conversion* conversion;
    int signalNumber;
};

class InterruptedConversion : public ::testing::TestWithParam<InterruptionCase> {};

TEST_P(InterruptedConversion, LeavesNothingUnderTheFinalName) {
    const InterruptionCase& c = GetParam();
    Folders folders;
    c.conversion->write(folders.source / c.conversion->input, 1, c.conversion->interruptedRows);
    ChildConversion child(c.conversion->command, folders.source, folders.save);
    std::optional<fs::path> temporary =
        temporaryInWork(child, folders.save, c.conversion->bytesInWork);
    ASSERT_TRUE(temporary) << "the conversion ended before it could be interrupted";
    child.signal(c.signalNumber);
    const int status = child.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signalNumber);
    EXPECT_FALSE(fs::exists(folders.save / c.conversion->output));
    for (const std::string& name : filesUnder(folders.save)) {
        // Only a SIGKILL, which no program can handle, leaves the temporary behind.
        EXPECT_TRUE(c.signalNumber == SIGKILL && isTemporaryName(name)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, InterruptedConversion,
    ::testing::Values(InterruptionCase{"xlsx2csv_sigint", &kXlsxToCsv, SIGINT},
                      InterruptionCase{"xlsx2csv_sigterm", &kXlsxToCsv, SIGTERM},
                      InterruptionCase{"xlsx2csv_sigkill", &kXlsxToCsv, SIGKILL},
                      InterruptionCase{"xlsx2csv_sighup", &kXlsxToCsv, SIGHUP},
                      InterruptionCase{"csv2xlsx_sigint", &kCsvToXlsx, SIGINT},
                      InterruptionCase{"csv2xlsx_sigkill", &kCsvToXlsx, SIGKILL},
                      InterruptionCase{"csv2xlsx_sighup", &kCsvToXlsx, SIGHUP},
                      InterruptionCase{"csv2xlsx_sigpipe", &kCsvToXlsx, SIGPIPE}),
    NamedByWhat());

// The temporaries in the save folder once at least `count` are there at once; none when the
// child ended first.
std::optional<std::vector<std::string>> temporariesInWork(ChildConversion& child,
                                                          const fs::path& folder,
                                                          std::size_t count) {
    while (child.running()) {
        std::vector<std::string> found;
        for (const std::string& name : filesUnder(folder))
            if (isTemporaryName(name)) found.push_back(name);
        if (found.size() >= count) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

class InterruptedPooledConversion : public ::testing::TestWithParam<InterruptionCase> {};

// Four files converting at once, and finished ones waiting for their turn: an interruption
// removes every temporary, whichever state it is in.
TEST_P(InterruptedPooledConversion, LeavesNoTemporary) {
    const InterruptionCase& c = GetParam();
    Folders folders;
    const fs::path first = folders.source / c.conversion->input;
    c.conversion->write(first, 1, c.conversion->interruptedRows / 2);
    for (const char* sub : {"a", "b", "c", "d", "e", "f", "g"}) {
        fs::create_directories(folders.source / sub);
        fs::copy_file(first, folders.source / sub / c.conversion->input);
    }
    ChildConversion child(c.conversion->command, folders.source, folders.save, {"--jobs", "4"});
    ASSERT_TRUE(temporariesInWork(child, folders.save, 3))
        << "the conversion ended before it could be interrupted";
    child.signal(c.signalNumber);
    const int status = child.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signalNumber);
    for (const std::string& name : filesUnder(folders.save))
        EXPECT_FALSE(isTemporaryName(name)) << name;
    // The sub-folders made for files in work held nothing else: they go with their temporaries.
    for (const auto& entry : fs::recursive_directory_iterator(folders.save))
        EXPECT_FALSE(entry.is_directory() && fs::is_empty(entry.path())) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    Table, InterruptedPooledConversion,
    ::testing::Values(InterruptionCase{"xlsx2csv_sigint", &kXlsxToCsv, SIGINT},
                      InterruptionCase{"csv2xlsx_sigterm", &kCsvToXlsx, SIGTERM},
                      InterruptionCase{"csv2xlsx_sighup", &kCsvToXlsx, SIGHUP},
                      InterruptionCase{"xlsx2csv_sigpipe", &kXlsxToCsv, SIGPIPE}),
    NamedByWhat());

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The exit status of `command` run by bash (128 + N for a signal N, as a shell shows it).
int bashStatus(const std::string& command) {
    // A pipe's reader that goes away ends a writer by SIGPIPE, as in a terminal.
    ::signal(SIGPIPE, SIG_DFL);
    const int raw = std::system(("bash -c " + shellQuoted(command)).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// "tabulon-convert ... 2>&1 | head -1": the progress line after the first ends the run by
// SIGPIPE while four files are in work; none of their temporaries stays.
TEST(ClosedPipe, EndsTheRunBySigpipeAndLeavesNoTemporary) {
    Folders folders;
    for (const char* sub : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
        fs::create_directories(folders.source / sub);
        writeBigCsv(folders.source / sub / "table.csv", 1, 200'000);
    }
    const int status =
        bashStatus(std::string(TABULON_CONVERT) + " csv2xlsx " +
                   shellQuoted(folders.source.string()) + " " + shellQuoted(folders.save.string()) +
                   " --jobs 4 2>&1 | head -1 > /dev/null; exit ${PIPESTATUS[0]}");
    EXPECT_EQ(status, 128 + SIGPIPE);
    for (const std::string& name : filesUnder(folders.save))
        EXPECT_FALSE(isTemporaryName(name)) << name;
}

// kill -9 leaves the temporary in work; the next run into the folder removes it and says so,
// and leaves alone a temporary whose owner still runs (this test's process).
TEST(KilledRun, ItsTemporaryIsRemovedByTheNextRunIntoTheFolder) {
    Folders folders;
    kCsvToXlsx.write(folders.source / kCsvToXlsx.input, 1, kCsvToXlsx.interruptedRows);
    std::optional<fs::path> temporary;
    {
        ChildConversion child(kCsvToXlsx.command, folders.source, folders.save);
        temporary = temporaryInWork(child, folders.save, kCsvToXlsx.bytesInWork);
        ASSERT_TRUE(temporary) << "the conversion ended before it could be killed";
        child.signal(SIGKILL);
        child.wait();
    }
    ASSERT_TRUE(fs::exists(*temporary));
    // The same name form with this (running) process as its owner.
    const std::string killedName = temporary->filename().string();
    const std::size_t dash = killedName.rfind('-');
    const std::size_t dot = killedName.rfind('.', dash);
    const fs::path inWork = folders.save / (killedName.substr(0, dot + 1) +
                                            std::to_string(::getpid()) + killedName.substr(dash));
    std::ofstream(inWork) << "in work";

    const fs::path err = folders.root / "stderr.txt";
    const int status = bashStatus(
        std::string(TABULON_CONVERT) + " csv2xlsx " + shellQuoted(folders.source.string()) + " " +
        shellQuoted(folders.save.string()) + " 2> " + shellQuoted(err.string()));
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(*temporary));
    EXPECT_TRUE(fs::exists(inWork));
    EXPECT_TRUE(fs::exists(folders.save / kCsvToXlsx.output));
    EXPECT_NE(contents(err).find("已删除被中断的转换留下的临时文件：" + temporary->string()),
              std::string::npos)
        << contents(err);
}

// What each of two runs writes: the first field of every record says which run it was.
std::string csvOf(int first, int rows) {
    std::string text;
    for (int r = 1; r <= rows; ++r)
        text += std::to_string(first) + "," + std::to_string(r) + ",1234567.25,0.125\n";
    return text;
}

Rows workbookRowsOf(int first, int rows) {
    Rows expected;
    for (int r = 1; r <= rows; ++r)
        expected.push_back({std::to_string(first), std::to_string(r), "some text", "0.125"});
    return expected;
}

class ConcurrentRuns : public ::testing::TestWithParam<const Conversion*> {};

// Two runs from different source folders write the same output names into one save folder
// at the same time: each file that remains is one run's whole output, and no temporary is
// left.
TEST_P(ConcurrentRuns, EachFinalFileIsOneRunsWholeOutput) {
    const Conversion& c = *GetParam();
    constexpr int kRows = 60'000;
    Folders folders;
    const fs::path sources[] = {folders.root / "src1", folders.root / "src2"};
    for (int run = 0; run < 2; ++run) {
        for (const char* sub : {"", "sub"}) {
            fs::create_directories(sources[run] / sub);
            c.write(sources[run] / sub / c.input, run + 1, kRows);
        }
    }
    {
        ChildConversion first(c.command, sources[0], folders.save);
        ChildConversion second(c.command, sources[1], folders.save);
        EXPECT_EQ(first.wait(), 0);
        EXPECT_EQ(second.wait(), 0);
    }
    std::vector<std::string> expected = {c.output, std::string("sub/") + c.output};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesUnder(folders.save), expected);
    for (const char* sub : {"", "sub"}) {
        const fs::path output = folders.save / sub / c.output;
        if (c.write == writeBigCsv) {
            const Rows rows = readWorkbook(output).rows;
            EXPECT_TRUE(rows == workbookRowsOf(1, kRows) || rows == workbookRowsOf(2, kRows))
                << output << ": " << rows.size() << " rows";
        } else {
            const std::string text = contents(output);
            EXPECT_TRUE(text == csvOf(1, kRows) || text == csvOf(2, kRows))
                << output << ": " << text.size() << " bytes";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ConcurrentRuns, ::testing::Values(&kXlsxToCsv, &kCsvToXlsx),
                         [](const auto& param) { return std::string(param.param->command); });

}  // namespace
}  // namespace tabulon::testdoubles
