// tabulon-office: the program's bridge to LibreOffice Calc. It runs one office with the private
// profile it is given, and answers the program's requests (see office_protocol.h) on its
// standard input and output. Kept out of the program itself because the office's libraries
// are not present on every machine.
//
// usage: tabulon-office PROFILE_URL PIPE_NAME

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <com/sun/star/uno/Exception.hpp>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "office_protocol.h"
#include "office_session.h"

using namespace tabulon::office;

namespace {

int replies = -1;

void reply(const std::vector<std::string>& fields) {
    std::string line = encodeLine(fields) + '\n';
    size_t written = 0;
    while (written < line.size()) {
        ssize_t n = write(replies, line.data() + written, line.size() - written);
        if (n <= 0) _exit(3);
        written += static_cast<size_t>(n);
    }
}

std::string unoText(const css::uno::Exception& e) {
    return rtl::OUStringToOString(e.Message, RTL_TEXTENCODING_UTF8).getStr();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tabulon-office PROFILE_URL PIPE_NAME THREADS\n");
        return 2;
    }
    // The office's thread pool takes its size from this (0: one thread per core).
    if (std::strcmp(argv[3], "0") != 0) setenv("MAX_CONCURRENCY", argv[3], 1);
    // Replies go to a descriptor of their own; anything a library prints lands on stderr.
    replies = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    signal(SIGPIPE, SIG_IGN);
    // The UNO runtime finds its type libraries through this; without it the first call crashes.
    setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" TABULON_OFFICE_PROGRAM_DIR "/fundamentalrc",
           1);

    std::unique_ptr<OfficeSession> session;
    try {
        session = std::make_unique<OfficeSession>(argv[1], argv[2]);
    } catch (const OfficeMissing& e) {
        reply({"missing", e.what()});
        return 1;
    } catch (const std::exception& e) {
        reply({"error", e.what()});
        return 1;
    } catch (const css::uno::Exception& e) {
        reply({"error", "cannot reach the office: " + unoText(e)});
        return 1;
    }
    // A profile that cannot be settled serves all the same; only its next start is slower.
    bool settled = false;
    try {
        settled = session->settleProfile();
    } catch (const css::uno::Exception&) {
    }
    if (settled)
        reply({"ready", kProfileSettled});
    else
        reply({"ready"});

    std::string line;
    while (std::getline(std::cin, line)) {
        auto request = decodeLine(line);
        if (!request) {
            reply({"error", "malformed request"});
            continue;
        }
        const std::string& verb = request->at(0);
        try {
            if (verb == "open" && request->size() == 2) {
                session->open(request->at(1));
            } else if (verb == "store" && request->size() == 2) {
                session->store(request->at(1));
            } else if (verb == "close") {
                session->close();
            } else if (verb == "quit") {
                session->terminate();
                reply({"ok"});
                return 0;
            } else {
                reply({"error", "unknown request " + verb});
                continue;
            }
            reply({"ok"});
        } catch (const OfficeLost& e) {
            reply({"lost", e.what()});
            return 3;
        } catch (const RequestFailed& e) {
            reply({"error", e.what()});
        } catch (const css::uno::Exception& e) {
            reply({"error", unoText(e)});
        }
    }
    session->terminate();
    return 0;
}
