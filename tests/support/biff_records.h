#pragma once
// The pieces of the .xls fixtures: little-endian numbers and BIFF records (a 16-bit number, a
// 16-bit length, the data), as every BIFF version writes them.

#include <cstdint>
#include <string>

namespace tabulon::testdoubles {

inline void putU16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

inline void putU32(std::string& out, std::uint32_t value) {
    putU16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    putU16(out, static_cast<std::uint16_t>(value >> 16));
}

inline void record(std::string& out, std::uint16_t number, const std::string& data) {
    putU16(out, number);
    putU16(out, static_cast<std::uint16_t>(data.size()));
    out += data;
}

}  // namespace tabulon::testdoubles
