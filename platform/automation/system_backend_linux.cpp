/*
 * Sets up the LibreOffice backend with the caller's timeout and the user's cache folder, and
 * clears this process's folders from the temporary folder.
 */
#include "automation.h"

#include <system_error>

#include "ended_run_folders.h"
#include "libreoffice_backend.h"
#include "office_profile_template.h"
#include "temporary_writers.h"

namespace tabulon::automation {

std::unique_ptr<Backend> makeSystemBackend(std::chrono::seconds officeTimeout) {
    LibreOfficeOptions options;
    options.callTimeout = officeTimeout;
    // May be empty; offices then start on fresh profiles, without a template.
    options.profileCache = userCacheFolder();
    return makeLibreOfficeBackend(std::move(options));
}

void removeOfficeFilesOfThisProcess() noexcept {
    std::error_code ec;
    const std::filesystem::path temporaries = std::filesystem::temp_directory_path(ec);
    if (!ec) removeFoldersOfThisProcess(temporaries);
}

}  // namespace tabulon::automation
