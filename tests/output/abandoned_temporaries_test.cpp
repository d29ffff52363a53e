// The temporaries that a killed run left behind: each names the process that made it, and a
// later run removes those whose process has ended on this machine, and only those.
#include "abandoned_temporaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "output_file.h"
#include "owner_process.h"

namespace tabulon::output {
namespace {

namespace fs = std::filesystem;

// The id of a process that has just ended.
std::uint32_t endedProcessId() {
#ifdef _WIN32
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_list_tests --gtest_filter=-*";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process))
        return 0;
    WaitForSingleObject(process.hProcess, 60'000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return process.dwProcessId;
#else
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<std::uint32_t>(child);
#endif
}

class AbandonedTemporaries : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tabulon_abandoned_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // A real temporary of this process gives the name form with this machine's tag.
        OutputFile own(dir_ / "model.csv");
        ownName_ = own.temporary().filename().string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // This process's temporary name for `target`, with `owner` for its process id and
    // `machine` (4 hex digits) for its machine tag when given.
    std::string nameOwnedBy(const std::string& target, std::uint32_t owner,
                            const std::string& machine = {}) const {
        const std::string self = std::to_string(currentProcessId()) + "-";
        const std::size_t at = ownName_.rfind(self);
        std::string unique = ownName_.substr(at + self.size(), 12);
        if (!machine.empty()) unique.replace(0, 4, machine);
        return ".~" + target + "." + std::to_string(owner) + "-" + unique + ".tabulon-part";
    }

    void touch(const std::string& name) const { std::ofstream(dir_ / name) << "part"; }

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path dir_;
    std::string ownName_;
};

TEST_F(AbandonedTemporaries, OnlyThoseOfAnEndedProcessOfThisMachineAreRemoved) {
    const std::uint32_t ended = endedProcessId();
    ASSERT_NE(ended, 0u);
    ASSERT_TRUE(processHasEnded(ended));
    const std::string abandoned = nameOwnedBy("a.csv", ended);
    const std::string inWork = nameOwnedBy("b.csv", currentProcessId());
    const std::string otherMachine =
        nameOwnedBy("c.csv", ended, ownName_.find("-0000") == std::string::npos ? "0000" : "ffff");
    const std::vector<std::string> kept = {
        ".~d.csv.0123456789abcdef.tabulon-part",  // the name form of earlier versions: no owner
        ".~e.csv." + std::to_string(ended) + "-xyz.tabulon-part",  // not a name of ours
        "f.csv",
        inWork,
        otherMachine,
    };
    touch(abandoned);
    for (const std::string& name : kept) touch(name);

    const std::vector<fs::path> removed = removeAbandonedTemporaries(dir_);
    EXPECT_EQ(removed, std::vector<fs::path>{dir_ / abandoned});
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
}

TEST_F(AbandonedTemporaries, ARunningProcessIsNotTakenForEnded) {
    EXPECT_FALSE(processHasEnded(currentProcessId()));
    EXPECT_TRUE(processHasEnded(endedProcessId()));
}

#ifdef __linux__
// Killed, and not yet collected by its parent: it runs no more.
TEST_F(AbandonedTemporaries, AProcessWaitingToBeCollectedHasEnded) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    // Until waitpid collects it, the child stays as a zombie.
    for (int i = 0; i < 1000 && !processHasEnded(static_cast<std::uint32_t>(child)); ++i)
        ::usleep(1000);
    EXPECT_TRUE(processHasEnded(static_cast<std::uint32_t>(child)));
    EXPECT_EQ(::kill(child, 0), 0) << "collected already";
    ::waitpid(child, nullptr, 0);
}
#endif

TEST_F(AbandonedTemporaries, AFolderThatCannotBeListedRemovesNothing) {
    EXPECT_TRUE(removeAbandonedTemporaries(dir_ / "missing").empty());
}

TEST(TemporaryOwner, IsReadFromOurNamesOnly) {
    for (const char* name :
         {"a.csv", ".~a.csv", ".~a.csv.tabulon-part", ".~.1-.tabulon-part",
          ".~a.csv.-0123456789ab.tabulon-part", ".~a.csv.12-0123456789a.tabulon-part",
          ".~a.csv.12-0123456789abc.tabulon-part", ".~a.csv.1x-0123456789ab.tabulon-part",
          ".~a.csv.99999999999-0123456789ab.tabulon-part"})
        EXPECT_FALSE(temporaryOwnerHere(name).has_value()) << name;
}

}  // namespace
}  // namespace tabulon::output
