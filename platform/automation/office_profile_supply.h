#pragma once
// The private profile of each new office, a copy of the user's profile template; the first
// office that finds no template has one made first, by an office started and quit for that
// alone. Shared by the offices of a run, which may start at once.

#include <filesystem>
#include <mutex>
#include <optional>

#include "office_profile_template.h"

namespace tabulon::automation {

struct LibreOfficeOptions;

class OfficeProfileSupply {
  public:
    explicit OfficeProfileSupply(const LibreOfficeOptions& options);

    // Fills the missing `profile` for an office; true when it holds a copy of the template.
    // Throws AutomationError when the office making the template does not start.
    bool fill(const std::filesystem::path& profile);

    // An office started on a copy of the template found the profile new to it: the template
    // is of another version of the office, and the next run makes a new one.
    void copyWasStale();

  private:
    bool copyTemplate(const std::filesystem::path& profile);
    void makeTemplate();

    const LibreOfficeOptions& options_;
    std::mutex mutex_;
    std::optional<OfficeProfileTemplate> template_;
    bool madeOne_ = false;
};

}  // namespace tabulon::automation
