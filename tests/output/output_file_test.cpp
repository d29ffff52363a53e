// An output file is whole under its final name or absent: its unique temporary, the rename
// that replaces a link rather than what it points to, removal on failure and on an
// interruption, and the causes of failures.
#include "output_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "abandoned_temporaries.h"
#include "file_contents.h"
#include "live_temporaries.h"
#include "owner_process.h"
#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <thread>
#else
#include "scratch_mount.h"
#endif

namespace tabulon::output {
namespace {

namespace fs = std::filesystem;
using testdoubles::contents;

// Gives each test an empty folder of its own. Outputs go into its "out" subfolder, while link
// targets and mounts lie beside that, so a listing of "out" shows the outputs and any temporary
// left among them, and nothing else.
class OutputFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tabulon_output_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed skips TearDown; its leftovers would upset the exact listings
        // below.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "out");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Directory order is unspecified, so the names are sorted to compare with a fixed list. Names
    // that begin with a dot are listed too, which is how a forgotten temporary shows up.
    std::vector<std::string> namesIn(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
};

TEST_F(OutputFileTest, CommitPutsTheWholeFileInPlaceAndLeavesNoTemporary) {
    OutputFile file(dir_ / "out" / "a.csv");
    file.write("first,");
    file.write("second\n");
    // Until the commit the bytes are under the temporary's name only.
    EXPECT_FALSE(fs::exists(dir_ / "out" / "a.csv"));
    file.commit();
    EXPECT_EQ(contents(dir_ / "out" / "a.csv"), "first,second\n");
    EXPECT_EQ(namesIn(dir_ / "out"), std::vector<std::string>{"a.csv"});
}

TEST_F(OutputFileTest, TheTemporaryIsAUniqueHiddenNameBesideTheTargetThatNamesItsOwner) {
    OutputFile one(dir_ / "out" / "a.csv");
    // Both are open at once for the same target in the same process, so only the 12 digits can
    // tell their temporaries apart.
    OutputFile two(dir_ / "out" / "a.csv");
    EXPECT_EQ(one.temporary().parent_path(), dir_ / "out");
    // ".~a.csv." + the process id + "-" + 12 hexadecimal digits + ".tabulon-part"
    const std::string name = one.temporary().filename().string();
    const std::string prefix = ".~a.csv." + std::to_string(currentProcessId()) + "-",
                      suffix = ".tabulon-part";
    // For process 4321 a name would be ".~a.csv.4321-0123456789ab.tabulon-part": a prefix of 13
    // characters, 12 digits and a suffix of 13, so 38 in all.
    ASSERT_EQ(name.size(), prefix.size() + 12 + suffix.size()) << name;
    EXPECT_TRUE(name.starts_with(prefix) && name.ends_with(suffix)) << name;
    // The search starts at the first digit and must stop at the dot that opens the suffix, which
    // proves that all 12 characters between are lower-case hexadecimal.
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef", prefix.size()), prefix.size() + 12)
        << name;
    EXPECT_EQ(temporaryOwnerHere(one.temporary().filename()), currentProcessId());
    EXPECT_NE(one.temporary(), two.temporary());
    EXPECT_TRUE(fs::is_regular_file(one.temporary()));
    EXPECT_TRUE(fs::is_regular_file(two.temporary()));
}

// The temporary a spreadsheet application saves into: it ends in ".xlsx" and is 16 characters
// longer than the final name, whatever that ends in.
TEST_F(OutputFileTest, AnApplicationsTemporaryEndsInXlsxAndIsSixteenCharactersLonger) {
    for (const std::u8string target : {u8"a.xlsx", u8"BOOK.XLS", u8"表.xlsx"}) {
        OutputFile file(dir_ / "out" / fs::path(target), TemporaryForm::Xlsx);
        const std::u8string name = file.temporary().filename().u8string();
        const std::u8string prefix = u8".~" + target + u8".";
        // The 16 are 2 for ".~", 1 for the dot after the target, 8 digits and 5 for ".xlsx".
        // "BOOK.XLS" has 8 characters and its temporary 24. Both sizes count UTF-8 bytes, so the
        // difference also holds for the Chinese name.
        EXPECT_EQ(name.size(), target.size() + 16);
        EXPECT_TRUE(name.starts_with(prefix) && name.ends_with(u8".xlsx"));
        EXPECT_EQ(name.find_first_not_of(u8"0123456789abcdef", prefix.size()), prefix.size() + 8);
        EXPECT_TRUE(isTemporaryName(std::string(name.begin(), name.end())));
        const std::u8string part =
            OutputFile(dir_ / "out" / fs::path(target)).temporary().filename().u8string();
        // The default form must be recognised for the same targets as well.
        EXPECT_TRUE(isTemporaryName(std::string(part.begin(), part.end())));
    }
    // Near misses, each off in one way or more: no ".~" in front, no digits, the ending ".xls", a
    // "g" among the digits, or too few digits.
    for (const char* other : {"a.xlsx", ".~a.xlsx", ".~a.xlsx.0123abcd.xls", ".~a.0123abcg.xlsx",
                              ".~a.csv.0123.tabulon-part", "~$a.xlsx"})
        EXPECT_FALSE(isTemporaryName(other)) << other;
}

TEST_F(OutputFileTest, AVeryLongNameStillGetsATemporary) {
    // The name has 244 characters. The usual affixes add at least 30, which makes 274, beyond the
    // 255 that common file systems allow for one name. The temporary therefore needs a shorter
    // name, while the commit still has to produce the full one.
    const std::string name = std::string(240, 'n') + ".csv";
    OutputFile file(dir_ / "out" / name);
    file.write("x");
    file.commit();
    EXPECT_EQ(contents(dir_ / "out" / name), "x");
}

TEST_F(OutputFileTest, AnOutputNotCommittedLeavesNothing) {
    std::ofstream(dir_ / "out" / "a.csv") << "earlier run";
    {
        // Here the destructor alone has to clean up; in the next block discard() does it first and
        // the destructor then runs on an output already given up.
        OutputFile file(dir_ / "out" / "a.csv");
        file.write("half");
    }
    {
        OutputFile file(dir_ / "out" / "a.csv");
        file.write("half");
        file.discard();
    }
    EXPECT_EQ(namesIn(dir_ / "out"), std::vector<std::string>{"a.csv"});
    // The earlier file keeps its content, since the half-written text only ever went to the
    // temporary.
    EXPECT_EQ(contents(dir_ / "out" / "a.csv"), "earlier run");
}

TEST_F(OutputFileTest, AnExistingFileIsReplacedWhole) {
    // The earlier content is longer than the new one, so writing over it in place would leave a
    // tail behind "new".
    std::ofstream(dir_ / "out" / "a.csv") << "a much longer earlier content";
    OutputFile file(dir_ / "out" / "a.csv");
    file.write("new");
    file.commit();
    EXPECT_EQ(contents(dir_ / "out" / "a.csv"), "new");
}

#ifdef _WIN32
// A program that holds the earlier output open for a moment (a virus scanner, the indexer, or
// this program checking another file in work against it) does not fail the commit.
TEST_F(OutputFileTest, AnEarlierFileHeldOpenForAMomentIsStillReplaced) {
    const fs::path target = dir_ / "out" / "a.csv";
    std::ofstream(target) << "earlier run";
    HANDLE held =
        CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The handle stays open for 200 ms more, so that the commit below meets a target still in use.
    std::thread release([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        CloseHandle(held);
    });
    OutputFile file(target);
    file.write("new");
    file.commit();
    // A thread must be joined before its object is destroyed, and the handle has to be closed
    // before TearDown removes the folder.
    release.join();
    EXPECT_EQ(contents(target), "new");
}
#endif

#ifndef _WIN32
TEST_F(OutputFileTest, ASymbolicLinkAtTheFinalNameIsReplacedNeverItsTarget) {
    std::ofstream(dir_ / "victim.txt") << "precious";
    fs::create_symlink(dir_ / "victim.txt", dir_ / "out" / "a.csv");
    // A rename replaces the directory entry itself, here the link, and does not follow it. Opening
    // the final name for writing would have emptied victim.txt instead.
    OutputFile file(dir_ / "out" / "a.csv");
    file.write("output");
    file.commit();
    EXPECT_EQ(contents(dir_ / "victim.txt"), "precious");
    EXPECT_FALSE(fs::is_symlink(dir_ / "out" / "a.csv"));
    EXPECT_EQ(contents(dir_ / "out" / "a.csv"), "output");
}

TEST_F(OutputFileTest, ANewFileIsNeverCreatedThroughALinkOrOverAnExistingName) {
    std::ofstream(dir_ / "victim.txt") << "precious";
    fs::create_symlink(dir_ / "victim.txt", dir_ / "out" / "link");
    // The dangling link is the harder case: a plain create would follow it and make missing.txt,
    // although nothing exists there yet.
    fs::create_symlink(dir_ / "missing.txt", dir_ / "out" / "dangling");
    for (const char* name : {"link", "dangling"}) {
        NativeHandle handle = noHandle();
        std::optional<SystemFailure> failure = createNewFile(dir_ / "out" / name, handle);
        ASSERT_TRUE(failure.has_value()) << name;
        // A link occupies the name whether or not its target exists, so both count as already
        // existing.
        EXPECT_TRUE(failure->alreadyExists) << name;
    }
    EXPECT_EQ(contents(dir_ / "victim.txt"), "precious");
    EXPECT_FALSE(fs::exists(dir_ / "missing.txt"));
}

TEST_F(OutputFileTest, AWriterThatOpensByNameWritesTheTemporary) {
    OutputFile file(dir_ / "out" / "a.xlsx");
    // The stream is a temporary object that closes at the end of the statement, so all its bytes
    // are in the file before the commit renames it.
    std::ofstream(file.pathForWriter(), std::ios::binary) << "by name";
    file.commit();
    EXPECT_EQ(contents(dir_ / "out" / "a.xlsx"), "by name");
    EXPECT_EQ(namesIn(dir_ / "out"), std::vector<std::string>{"a.xlsx"});
}
#endif

TEST_F(OutputFileTest, AnInterruptionRemovesTheTemporariesInWorkOnly) {
    // Committed before the interruption, so its file must no longer be among those that
    // removeLiveTemporaries removes. The block below runs in a child process, and _Exit skips
    // destructors there: work.csv's temporary can only vanish through that call. The parent then
    // lists the folder.
    OutputFile done(dir_ / "out" / "done.csv");
    done.write("whole");
    done.commit();
    // As an interruption ends the program: the files in work are removed, then the process
    // ends without destroying anything (on Windows an open file goes with its last handle).
    EXPECT_EXIT(
        {
            OutputFile inWork(dir_ / "out" / "work.csv");
            inWork.write("half");
            removeLiveTemporaries();
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(namesIn(dir_ / "out"), std::vector<std::string>{"done.csv"});
    EXPECT_EQ(contents(dir_ / "out" / "done.csv"), "whole");
}

TEST_F(OutputFileTest, AFinishedOutputWaitsWholeAndTakesTheNameItIsGivenLater) {
    OutputFile file(dir_ / "out" / "a.csv");
    file.write("whole");
    FinishedOutput finished = file.finish();
    // finish() must have written everything out, as the temporary is read here by its path.
    EXPECT_EQ(contents(finished.temporary()), "whole");
    EXPECT_FALSE(fs::exists(dir_ / "out" / "a.csv"));
    // The right to commit moves along with the temporary; from here on only `moved` is used.
    FinishedOutput moved = std::move(finished);
    // The final name is chosen at this point, and a.csv, which the output was opened for, never
    // appears.
    moved.commit(dir_ / "out" / "a_2.csv");
    EXPECT_EQ(namesIn(dir_ / "out"), std::vector<std::string>{"a_2.csv"});
    EXPECT_EQ(contents(dir_ / "out" / "a_2.csv"), "whole");
    {
        OutputFile dropped(dir_ / "out" / "b.csv");
        dropped.write("dropped");
        FinishedOutput waiting = dropped.finish();
    }
    // A finished output that is destroyed without a commit removes its temporary, just as an
    // unfinished one does.
    EXPECT_EQ(namesIn(dir_ / "out"), std::vector<std::string>{"a_2.csv"});
}

// Many files at once, each with finished outputs waiting for their turn, hold far more
// temporaries than one file does: every one of them is removed on an interruption.
TEST_F(OutputFileTest, AnInterruptionRemovesHundredsOfTemporariesWaitingOrInWork) {
    EXPECT_EXIT(
        {
            std::vector<std::unique_ptr<OutputFile>> inWork;
            std::vector<FinishedOutput> waiting;
            for (int i = 0; i < 300; ++i) {
                // Both vectors live until the exit, so nothing is cleaned up early: the 150 even
                // numbers are finished and waiting, the 150 odd ones still in work.
                inWork.push_back(
                    std::make_unique<OutputFile>(dir_ / "out" / (std::to_string(i) + ".csv")));
                inWork.back()->write("part");
                if (i % 2 == 0) waiting.push_back(inWork.back()->finish());
            }
            removeLiveTemporaries();
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    // Runs in the parent after the child has ended; one temporary missed among the 300 would be
    // listed here.
    EXPECT_EQ(namesIn(dir_ / "out"), std::vector<std::string>{});
}

TEST_F(OutputFileTest, AFailedRenameRemovesTheTemporaryAndNamesTheTarget) {
    // A file cannot be renamed over a folder, least of all one that is not empty, so writing
    // succeeds and only the last step fails.
    fs::create_directories(dir_ / "out" / "a.csv" / "inside");
    OutputFile file(dir_ / "out" / "a.csv");
    file.write("x");
    try {
        file.commit();
        FAIL() << "no error";
    } catch (const OutputError& e) {
        EXPECT_EQ(e.step(), OutputStep::PutInPlace);
        // The error carries the name the user asked for, not that of the temporary.
        EXPECT_EQ(e.path(), (dir_ / "out" / "a.csv").string());
    }
    // `file` is still alive here, so the failed commit itself removed the temporary, not the
    // destructor. What remains is the folder named a.csv.
    EXPECT_EQ(namesIn(dir_ / "out"), std::vector<std::string>{"a.csv"});
}

// One errno value and the kind it must map to. `what` becomes part of the test's name, so it holds
// only letters, digits and underscores.
struct ErrnoCase {
    const char* what;
    int errorNumber;
    WriteFault fault;
};

class FaultOfErrno : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(FaultOfErrno, TellsTheKindAndKeepsTheSystemsMessage) {
    const ErrnoCase& c = GetParam();
    SystemFailure failure = failureOfErrno(c.errorNumber);
    EXPECT_EQ(failure.fault, c.fault);
    EXPECT_EQ(failure.message, std::generic_category().message(c.errorNumber));
}

// A used-up quota counts as a full disk and a read-only file system as a lack of permission, while
// an error with no kind of its own, such as EIO, falls to Other.
INSTANTIATE_TEST_SUITE_P(Table, FaultOfErrno,
                         ::testing::Values(ErrnoCase{"no_space", ENOSPC, WriteFault::DiskFull},
#ifdef EDQUOT
                                           ErrnoCase{"quota", EDQUOT, WriteFault::DiskFull},
#endif
                                           ErrnoCase{"access", EACCES, WriteFault::NoPermission},
                                           ErrnoCase{"permission", EPERM, WriteFault::NoPermission},
                                           ErrnoCase{"read_only", EROFS, WriteFault::NoPermission},
                                           ErrnoCase{"io", EIO, WriteFault::Other}),
                         [](const auto& param) { return std::string(param.param.what); });

#ifndef _WIN32
using testdoubles::ScratchMount;

struct CauseCase {
    const char* what;
    ScratchMount::Kind kind;
    OutputStep step;
    WriteFault fault;
};

// WithParamInterface adds only the parameter, because OutputFileTest already derives from Test;
// TestWithParam would bring in a second Test base. The fixture's dir_ and namesIn serve here too.
class OutputCauses : public OutputFileTest, public ::testing::WithParamInterface<CauseCase> {};

// A read-only folder refuses the temporary; a full disk fails a write: either way nothing is
// left in the folder and the error tells the kind.
TEST_P(OutputCauses, FailOnTheirStepWithTheirKindAndLeaveNothing) {
    const CauseCase& c = GetParam();
    // Declared in the test body, so it is destroyed before TearDown deletes the folder that holds
    // the mount.
    ScratchMount folder(dir_ / "mount", c.kind);
    if (!folder.available()) GTEST_SKIP() << "a full disk needs root to mount a small tmpfs";
    try {
        OutputFile file(folder.path() / "a.csv");
        // One mebibyte (1,048,576 bytes). On the read-only folder this line is not reached, since
        // the constructor already throws.
        file.write(std::string(1 << 20, 'x'));
        file.commit();
        FAIL() << "no error";
    } catch (const OutputError& e) {
        EXPECT_EQ(e.step(), c.step) << e.what();
        EXPECT_EQ(e.fault(), c.fault) << e.what();
    }
    // The exception has destroyed the OutputFile by now, yet the mount is still in place, so this
    // lists the folder that the output failed in.
    EXPECT_TRUE(namesIn(folder.path()).empty());
}

// The two cases stop at different steps: the read-only folder when the temporary is created, the
// full disk only when bytes are written.
INSTANTIATE_TEST_SUITE_P(Table, OutputCauses,
                         ::testing::Values(CauseCase{"read_only_folder",
                                                     ScratchMount::Kind::ReadOnly,
                                                     OutputStep::Create, WriteFault::NoPermission},
                                           CauseCase{"full_disk", ScratchMount::Kind::Full,
                                                     OutputStep::Write, WriteFault::DiskFull}),
                         [](const auto& param) { return std::string(param.param.what); });
#endif

}  // namespace
}  // namespace tabulon::output
