/*
 * Runs a callback in a forked child and brings its text back through a pipe.
 */
#include "plain_user.h"

#include <sys/wait.h>
#include <unistd.h>

namespace tabulon::testdoubles {

std::string asPlainUser(const std::function<std::string()>& work) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no child";
    const pid_t child = ::fork();
    if (child < 0) return "no child";
    if (child == 0) {
        ::close(pipeEnds[0]);
        constexpr uid_t kNobody = 65534;
        // The group goes first: once the user is dropped, the process may no longer change it.
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
        const std::string text = work();
        if (::write(pipeEnds[1], text.data(), text.size()) < 0) ::_exit(3);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    // Reads to the end before waiting, since a child writing more than the pipe holds would
    // otherwise block forever.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Empty also when the child could not drop its user.
    return text;
}

}  // namespace tabulon::testdoubles
