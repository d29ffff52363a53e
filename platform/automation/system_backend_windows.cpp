#include "automation.h"
#include "com_backend.h"

namespace tabulon::automation {

std::unique_ptr<Backend> makeSystemBackend(std::chrono::seconds officeTimeout) {
    return makeComBackend(officeTimeout);
}

}  // namespace tabulon::automation
