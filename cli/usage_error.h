#pragma once
// A wrong command line: the command stops with exit status 2 before any file is touched, and
// prints one line, "tabulon-convert COMMAND: 中文标题: English detail (try '... --help')".

#include <stdexcept>
#include <string>

namespace tabulon::cli {

class UsageError : public std::runtime_error {
  public:
    UsageError(std::string headline, const std::string& detail)
        : std::runtime_error(detail), headline_(std::move(headline)) {}
    const std::string& headline() const { return headline_; }

  private:
    std::string headline_;
};

// A value check's answer, which the parser carries as one text, and the two parts again.
std::string problemText(const std::string& headline, const std::string& detail);
struct Problem {
    std::string headline, detail;
};
// The headline and detail of a parser message that holds a problemText after "--option: ";
// nothing when it holds none.
bool splitProblem(const std::string& message, Problem& problem);

// A value as a message quotes it: in single quotes, a long one cut to its first 40 characters
// with "..." and its length, so that a huge wrong value does not flood the terminal.
std::string quotedValue(const std::string& value);

}  // namespace tabulon::cli
