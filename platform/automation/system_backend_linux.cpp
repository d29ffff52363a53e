#include "automation.h"
#include "libreoffice_backend.h"

namespace tabulon::automation {

std::unique_ptr<Backend> makeSystemBackend(std::chrono::seconds officeTimeout) {
    LibreOfficeOptions options;
    options.callTimeout = officeTimeout;
    return makeLibreOfficeBackend(std::move(options));
}

}  // namespace tabulon::automation
