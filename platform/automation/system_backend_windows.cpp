#include "automation.h"
#include "com_backend.h"
#include "com_process.h"

namespace tabulon::automation {

std::unique_ptr<Backend> makeSystemBackend(std::chrono::seconds officeTimeout) {
    return makeComBackend(officeTimeout);
}

// Excel and WPS keep nothing of a run outside the save folder.
void removeOfficeFilesOfThisProcess() noexcept {}

}  // namespace tabulon::automation
