#include "automation.h"
#include "com_backend.h"

namespace tabulon::automation {

std::unique_ptr<Backend> makeSystemBackend() { return makeComBackend(); }

}  // namespace tabulon::automation
