#pragma once
// The seam between a converter core and whoever runs it: the window (status line, message
// boxes) or the terminal (stderr, answers from flags). Every text is UTF-8.

#include <string>

namespace tabulon {

class RunHost {
  public:
    virtual ~RunHost() = default;

    // The status line: the path of the file in work, then the end message.
    virtual void setStatus(const std::string& text) = 0;

    // A modal notice; the run goes on once it has been acknowledged.
    virtual void showMessage(const std::string& title, const std::string& text) = 0;

    // A yes/no question; true means yes.
    virtual bool askYesNo(const std::string& title, const std::string& text) = 0;
};

}  // namespace tabulon
