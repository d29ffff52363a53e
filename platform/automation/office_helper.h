#pragma once
// One running tabulon-office helper with its office on a given profile, ready for requests
// (the lines of office_protocol.h).

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "automation.h"
#include "helper_process.h"

namespace tabulon::automation {

struct LibreOfficeOptions;

class OfficeHelper {
  public:
    // Starts the helper and waits for its office to be ready. Throws AutomationError:
    // Failure::NotInstalled when the helper or the office's libraries are missing,
    // Failure::StartFailed otherwise.
    OfficeHelper(const LibreOfficeOptions& options, const std::filesystem::path& profile);

    // The helper's process group ends first: its office, killed with it, leaves its pipe's
    // socket behind.
    ~OfficeHelper();
    OfficeHelper(const OfficeHelper&) = delete;
    OfficeHelper& operator=(const OfficeHelper&) = delete;

    // Sends a request and returns the reply's cause ("" for ok). Throws `failure`, marked as the
    // application stopped, when the helper or its office ends or does not answer within
    // `timeout`; the office is killed then and this helper is over.
    std::string request(const std::vector<std::string>& fields, Failure failure,
                        const std::string& what, std::chrono::milliseconds timeout);

    bool over() const { return over_; }

    // The office found its profile new to it (see office::kProfileSettled).
    bool profileSettled() const { return profileSettled_; }

    static constexpr const char* kEnded = "the office has ended";

    // Terminates the office; kills it when it does not end in time. True when the helper ended
    // by itself, its office's profile written whole.
    bool quit();

  private:
    [[noreturn]] void stopped(Failure failure, const std::string& what, const std::string& cause);

    std::string pipeName_;
    std::unique_ptr<HelperProcess> process_;
    bool over_ = false;
    bool profileSettled_ = false;
};

}  // namespace tabulon::automation
