/*
 * Starts a program by fork and exec with a socket pair as its standard input and output, and
 * exchanges newline-ended text with it. A helper's end is noticed either as a closed socket in
 * sendLine and readLine or as a status in waitForExit. The process id stays reserved until the
 * helper is reaped, and reaped_ keeps killGroup from waiting for it a second time.
 */
#include "helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "process_end.h"
#include "temporary_writers.h"

namespace tabulon::automation {

using Clock = std::chrono::steady_clock;

HelperProcess::HelperProcess(const std::string& program, const std::vector<std::string>& args) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        throw std::system_error(errno, std::generic_category(), "socketpair");
    // Built before the fork, because allocating memory is not async-signal-safe. The pointers
    // borrow from program and args, which outlive the exec.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // From the fork to the record: an interruption in between ends the office all the same.
    const output::WorkInCreation creating;
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        int error = errno;
        close(fds[0]);
        close(fds[1]);
        throw std::system_error(error, std::generic_category(), "fork");
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would come, so the child
        // checks that it has not been adopted by another process.
        if (getppid() != parent) _exit(127);
        dup2(fds[1], STDIN_FILENO);
        dup2(fds[1], STDOUT_FILENO);
        execv(program.c_str(), argv.data());
        // Reached only when exec fails. The constructor does not notice this: the caller meets a
        // closed socket and exit status 127.
        _exit(127);
    }
    // Set on both sides of the fork, so that the group exists before it is recorded or killed,
    // whichever process runs first.
    setpgid(pid, pid);
    // While our copy of the helper's end stayed open, recv would not report the end of the stream.
    close(fds[1]);
    pid_ = pid;
    socket_ = fds[0];
    writer_ = output::registerTemporaryWriter(pid);
}

HelperProcess::~HelperProcess() {
    killGroup();
    if (socket_ >= 0) close(socket_);
}

bool HelperProcess::sendLine(const std::string& line) {
    std::string data = line + '\n';
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL makes writing to a helper that has gone an error, where SIGPIPE could end
        // the program.
        ssize_t n = send(socket_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

HelperProcess::Read HelperProcess::readLine(std::string& line, std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        // The buffer is searched before the clock is read, so a line already received is returned
        // even with a timeout of 0. If one recv brings "ok\nlo", this call returns "ok" and "lo"
        // stays for the next.
        size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return Read::Line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return Read::TimedOut;
        pollfd p{socket_, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Read::Closed;
        if (ready == 0) return Read::TimedOut;
        char chunk[4096];
        ssize_t n = recv(socket_, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Read::Closed;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

std::optional<int> HelperProcess::waitForExit(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        // Looked at without reaping, so that the group is forgotten before its id is free.
        siginfo_t ended{};
        if (waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) != 0) {
            output::forgetTemporaryWriter(writer_);
            writer_ = -1;
            reaped_ = true;
            return -1;
        }
        // With WNOHANG, a helper that is still running leaves si_pid at 0.
        if (ended.si_pid == pid_) {
            const int status = reap();
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void HelperProcess::killGroup() {
    if (pid_ < 0) return;
    kill(-pid_, SIGKILL);
    if (!reaped_) reap();
}

int HelperProcess::reap() {
    output::forgetTemporaryWriter(writer_);
    writer_ = -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    return status;
}

}  // namespace tabulon::automation
