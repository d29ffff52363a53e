#include "automation.h"
#include "com_backend.h"
#include "com_process.h"

namespace tabulon::automation {

std::unique_ptr<Backend> makeSystemBackend(std::chrono::seconds officeTimeout) {
    return makeComBackend(officeTimeout);
}

void endApplicationsOfThisProcess() noexcept { com::endInstancesWeStarted(); }

}  // namespace tabulon::automation
