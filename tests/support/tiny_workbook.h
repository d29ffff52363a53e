#pragma once
// The smallest real .xls for tests that need one without the sample corpus: an Excel 2.1
// worksheet (a bare BIFF2 record stream, no OLE container) of one text cell and one number.

#include <string>

namespace tabulon::testdoubles {

// A1 holds `label` (at most 255 bytes of Latin-1 text), B1 holds `number`.
std::string excel21Worksheet(const std::string& label, double number);

}  // namespace tabulon::testdoubles
