#include "automation.h"
#include "com_backend.h"

namespace tabulon::automation {

// COM calls are synchronous: a hung application is not timed out on Windows.
std::unique_ptr<Backend> makeSystemBackend(std::chrono::seconds) { return makeComBackend(); }

// Excel and WPS keep nothing of a run outside the save folder.
void removeOfficeFilesOfThisProcess() noexcept {}

}  // namespace tabulon::automation
