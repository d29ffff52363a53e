#pragma once
// A RunHost that records what a converter shows, for tests.

#include <string>
#include <utility>
#include <vector>

#include "run_host.h"

namespace tabulon::testing {

class RecordingHost : public RunHost {
  public:
    void setStatus(const std::string& text) override { statuses.push_back(text); }
    void showMessage(const std::string& title, const std::string& text) override {
        messages.emplace_back(title, text);
    }
    bool askYesNo(const std::string& title, const std::string& text) override {
        questions.emplace_back(title, text);
        return answer;
    }

    std::vector<std::string> statuses;
    std::vector<std::pair<std::string, std::string>> messages;
    std::vector<std::pair<std::string, std::string>> questions;
    bool answer = false;
};

}  // namespace tabulon::testing
