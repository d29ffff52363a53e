// The writers of temporaries (an office saving for the run) are ended by an interruption before
// it removes the temporaries: a recorded writer is killed, and its end is awaited on Windows.
#include "temporary_writers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>

#include <string>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using tabulon::output::endTemporaryWriters;
using tabulon::output::forgetTemporaryWriter;
using tabulon::output::registerTemporaryWriter;

#ifdef _WIN32
// What the writer runs: nothing but a long wait, ended only by the kill.
TEST(TemporaryWriterChild, DISABLED_WaitsForAMinute) {
    std::this_thread::sleep_for(std::chrono::minutes(1));
}

TEST(TemporaryWriters, ARecordedWriterIsKilledAndHasEndedWhenTheCallReturns) {
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
    std::wstring line = L"\"" + self +
                        L"\" --gtest_also_run_disabled_tests "
                        L"--gtest_filter=TemporaryWriterChild.DISABLED_WaitsForAMinute";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &child));
    CloseHandle(child.hThread);
    const int entry = registerTemporaryWriter(child.dwProcessId);
    ASSERT_GE(entry, 0);
    endTemporaryWriters();
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 0), WAIT_OBJECT_0) << "still running";
    forgetTemporaryWriter(entry);
    TerminateProcess(child.hProcess, 9);
    CloseHandle(child.hProcess);
}
#else
TEST(TemporaryWriters, ARecordedWriterIsKilled) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setpgid(0, 0);
        pause();
        _exit(0);
    }
    setpgid(child, child);
    const int entry = registerTemporaryWriter(child);
    ASSERT_GE(entry, 0);
    endTemporaryWriters();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    forgetTemporaryWriter(entry);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}
#endif

}  // namespace
