#pragma once
// The spreadsheet application on Linux: LibreOffice Calc, driven through UNO by the helper
// program tabulon-office, which runs one office with a private profile per application object.
// The program itself never links the office's libraries, so it starts and runs its other
// conversions where LibreOffice is missing.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "automation.h"

namespace tabulon::automation {

struct LibreOfficeOptions {
    // The helper program; empty means tabulon-office beside the module holding this code.
    std::string helperPath;
    // Longest wait for the office to start and accept a connection.
    std::chrono::milliseconds startTimeout = std::chrono::minutes(2);
    // Longest wait for one Open, SaveAs or Close of a small workbook, scaled by the file's size
    // (officeCallTimeout); past it the office is killed, and the call fails with the
    // application stopped.
    std::chrono::milliseconds callTimeout = kDefaultOfficeTimeout;
    // The folder in which the settled office profile is kept from one run to the next
    // (OfficeProfileTemplate); empty: every office starts on a fresh profile.
    std::filesystem::path profileCache = {};
    // The threads an office may run its work on (LibreOffice's MAX_CONCURRENCY); 0 leaves the
    // office its own choice, one per core.
    std::size_t officeThreads = 0;
};

std::unique_ptr<Backend> makeLibreOfficeBackend(LibreOfficeOptions options = {});

}  // namespace tabulon::automation
