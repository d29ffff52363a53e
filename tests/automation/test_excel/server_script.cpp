/*
 * Logs each call to calls.log and looks up in fail.txt how the server should answer it. record()
 * writes the line first and then asks refuses(), the matcher that has() shares; valueOf() returns
 * the text after a keyword, and busy() takes its limit from there. fail.txt is opened again for
 * every lookup, so no answer is cached. The one thing counted in memory is how often busy() was
 * asked per member.
 */
#include "server_script.h"

#include <cstdlib>
#include <fstream>

namespace tabulon::testexcel {

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool ServerScript::record(const std::string& member, const std::string& argument) {
    // An argument starting with "=" joins its member directly: "Visible" and "=0" give
    // "Visible=0", while "Open" and a path get a space.
    std::string separator = argument.empty() || argument[0] == '=' ? "" : " ";
    // Opened per line so that the log is whole at every moment the test may read it.
    std::ofstream(session_ / "calls.log", std::ios::app | std::ios::binary)
        << member << separator << argument << "\n";
    return refuses(member, argument);
}

bool ServerScript::has(const std::string& keyword, const std::string& argument) const {
    return refuses(keyword, argument);
}

std::string ServerScript::valueOf(const std::string& keyword) const {
    std::ifstream control(session_ / "fail.txt", std::ios::binary);
    const std::string prefix = keyword + " ";
    for (std::string line; std::getline(control, line);) {
        // Binary mode keeps the CR of a CRLF line, which would otherwise become part of the value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    }
    return "";
}

bool ServerScript::busy(const std::string& member) {
    const std::string times = valueOf("busy " + member);
    // With "busy Open 2" the counts compared are 0, 1 and 2, so the third call goes through.
    // Without such a line nothing is counted.
    return !times.empty() && busyAnswered_[member]++ < std::atoi(times.c_str());
}

bool ServerScript::refuses(const std::string& member, const std::string& argument) const {
    std::ifstream control(session_ / "fail.txt", std::ios::binary);
    std::string line;
    while (std::getline(control, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == member) return true;
        std::string prefix = member + " ";
        if (line.rfind(prefix, 0) == 0 && endsWith(argument, line.substr(prefix.size())))
            return true;
    }
    return false;
}

}  // namespace tabulon::testexcel
