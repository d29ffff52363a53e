#include "automation.h"
#include "com_backend.h"

namespace tabulon::automation {

// COM calls are synchronous: a hung application is not timed out on Windows.
std::unique_ptr<Backend> makeSystemBackend(std::chrono::seconds) { return makeComBackend(); }

}  // namespace tabulon::automation
