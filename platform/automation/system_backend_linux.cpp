#include "automation.h"
#include "libreoffice_backend.h"

namespace tabulon::automation {

std::unique_ptr<Backend> makeSystemBackend() { return makeLibreOfficeBackend(); }

}  // namespace tabulon::automation
