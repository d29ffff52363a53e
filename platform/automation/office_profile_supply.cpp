/*
 * Hands each office a copy of the cached template, making the template on the first miss. One
 * mutex covers the whole of fill(), so offices starting together wait while one makes it and then
 * copy it.
 */
#include "office_profile_supply.h"

#include <system_error>

#include "libreoffice_backend.h"
#include "office_helper.h"
#include "process_end.h"

namespace tabulon::automation {

namespace fs = std::filesystem;

OfficeProfileSupply::OfficeProfileSupply(const LibreOfficeOptions& options) : options_(options) {
    if (!options_.profileCache.empty()) template_.emplace(options_.profileCache);
}

bool OfficeProfileSupply::fill(const fs::path& profile) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!template_) return false;
    if (copyTemplate(profile)) return true;
    if (madeOne_) return false;
    // Set before the attempt, so a failed or throwing one is not repeated by later offices.
    madeOne_ = true;
    makeTemplate();
    return copyTemplate(profile);
}

void OfficeProfileSupply::copyWasStale() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Valid only after fill() returned true, since template_ is empty without a cache folder.
    template_->discard();
}

bool OfficeProfileSupply::copyTemplate(const fs::path& profile) {
    const output::WorkInCreation creating;
    return template_->copyTo(profile);
}

void OfficeProfileSupply::makeTemplate() {
    std::optional<fs::path> staging = template_->newStagingFolder();
    if (!staging) return;
    bool made = false;
    try {
        // The temporary helper is destroyed at the end of this statement, before the folder is
        // renamed or removed.
        made = OfficeHelper(options_, *staging).quit();
    } catch (const AutomationError&) {
        std::error_code ec;
        fs::remove_all(*staging, ec);
        throw;
    }
    if (made) {
        template_->adopt(*staging);
    } else {
        std::error_code ec;
        fs::remove_all(*staging, ec);
    }
}

}  // namespace tabulon::automation
