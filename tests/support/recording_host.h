#pragma once
// A run host for tests: records the status line, every message box and every question as
// "title|text", and answers the questions from a script.

#include <deque>
#include <string>
#include <vector>

#include "run_host.h"

namespace tabulon::testdoubles {

class RecordingHost : public RunHost {
  public:
    std::vector<std::string> statuses;
    std::vector<std::string> messages;   // "title|text"
    std::vector<std::string> questions;  // "title|text"
    std::deque<bool> answers;            // taken in order; "no" once they run out

    void setStatus(const std::string& text) override { statuses.push_back(text); }
    void showMessage(const std::string& title, const std::string& text) override {
        messages.push_back(title + "|" + text);
    }
    bool askYesNo(const std::string& title, const std::string& text) override {
        questions.push_back(title + "|" + text);
        if (answers.empty()) return false;
        bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// The text part of a recorded "title|text".
inline std::string messageText(const std::string& recorded) {
    return recorded.substr(recorded.find('|') + 1);
}

}  // namespace tabulon::testdoubles
