#include "automation.h"
#include "libreoffice_backend.h"
#include "office_profile_template.h"
#include "temporary_writers.h"

namespace tabulon::automation {

void endApplicationsOfThisProcess() noexcept { output::endTemporaryWriters(); }

std::unique_ptr<Backend> makeSystemBackend(std::chrono::seconds officeTimeout) {
    LibreOfficeOptions options;
    options.callTimeout = officeTimeout;
    options.profileCache = userCacheFolder().string();
    return makeLibreOfficeBackend(std::move(options));
}

}  // namespace tabulon::automation
