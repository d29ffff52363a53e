#include <charconv>
#include <cstdlib>
#include <string>

#include "model/cell.h"

namespace tabulon::xlsx {

double Cell::number() const {
    std::string_view t = text;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond double's range: as strtod does, overflow saturates and underflow goes to zero.
        return std::strtod(std::string(t).c_str(), nullptr);
    }
    return value;
}

}  // namespace tabulon::xlsx
