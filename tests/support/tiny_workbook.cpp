#include "tiny_workbook.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace tabulon::testdoubles {

namespace {

// BIFF2 record numbers.
constexpr std::uint16_t kBof = 0x0009;
constexpr std::uint16_t kNumber = 0x0003;
constexpr std::uint16_t kLabel = 0x0004;
constexpr std::uint16_t kEof = 0x000A;

void putU16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

// Every BIFF record: number, length of the data, the data (all little-endian).
void record(std::string& out, std::uint16_t number, const std::string& data) {
    putU16(out, number);
    putU16(out, static_cast<std::uint16_t>(data.size()));
    out += data;
}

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
