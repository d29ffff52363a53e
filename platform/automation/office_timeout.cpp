/*
 * Stretches a base time limit linearly with a file's size, working in floating point so that large
 * values do not wrap in an integer product.
 */
#include "office_timeout.h"

namespace tabulon::automation {

std::chrono::milliseconds officeCallTimeout(std::chrono::milliseconds base,
                                            std::uintmax_t fileBytes) {
    constexpr long double kStep = 10.0L * 1024 * 1024;
    long double scaled = static_cast<long double>(base.count()) *
                         (1.0L + static_cast<long double>(fileBytes) / kStep);
    // The cast drops the fraction: 1001 ms with a 5 MiB file gives 1501.5, returned as 1501 ms.
    return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(scaled));
}

}  // namespace tabulon::automation
