#include "tiny_workbook.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "biff_records.h"

namespace tabulon::testdoubles {

namespace {

// BIFF2 record numbers.
constexpr std::uint16_t kBof = 0x0009;
constexpr std::uint16_t kNumber = 0x0003;
constexpr std::uint16_t kLabel = 0x0004;
constexpr std::uint16_t kEof = 0x000A;

// A cell's row, column and its three attribute bytes (no format, not hidden or locked).
std::string cellHeader(std::uint16_t row, std::uint16_t column) {
    std::string header;
    putU16(header, row);
    putU16(header, column);
    header.append(3, '\0');
    return header;
}

}  // namespace

std::string excel21Worksheet(const std::string& label, double number) {
    if (label.size() > 255) throw std::invalid_argument("a BIFF2 label holds at most 255 bytes");
    std::string bof;
    putU16(bof, 0x0002);  // BIFF version field
    putU16(bof, 0x0010);  // a worksheet
    std::string text = cellHeader(0, 0);
    text += static_cast<char>(label.size());
    text += label;
    std::string value = cellHeader(0, 1);
    char bytes[sizeof number];
    std::memcpy(bytes, &number, sizeof number);  // IEEE 754, little-endian on our targets
    value.append(bytes, sizeof bytes);

    std::string out;
    record(out, kBof, bof);
    record(out, kLabel, text);
    record(out, kNumber, value);
    record(out, kEof, "");
    return out;
}

}  // namespace tabulon::testdoubles
