#pragma once
// A run host for tests: records the status line, every message box and every question as
// "title|text", the file notices as text, and answers the questions from a script.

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
    // "started I/N PATH" and "finished I STATUS rows=R outputs=A,B cause=C" (R "-" if unknown).
    std::vector<std::string> notices;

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
    void fileStarted(std::size_t index, std::size_t count, const std::string& path) override {
        notices.push_back("started " + std::to_string(index) + "/" + std::to_string(count) + " " +
                          path);
    }
    void fileFinished(std::size_t index, const FileEnd& end) override {
        static constexpr const char* kStatus[] = {"converted", "skipped", "failed"};
        std::string outputs;
        for (const std::string& output : end.outputs)
            outputs += (outputs.empty() ? "" : ",") + output;
        notices.push_back("finished " + std::to_string(index) + " " +
                          kStatus[static_cast<int>(end.status)] +
                          " rows=" + (end.rows ? std::to_string(*end.rows) : std::string("-")) +
                          " outputs=" + outputs + " cause=" + end.cause);
    }
};

// The text part of a recorded "title|text".
inline std::string messageText(const std::string& recorded) {
    return recorded.substr(recorded.find('|') + 1);
}

}  // namespace tabulon::testdoubles
