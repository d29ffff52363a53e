#pragma once
// A real BIFF8 workbook (.xls as Excel 97-2003 saves it) for tests that need one without the
// sample corpus: an OLE compound file whose "Workbook" stream holds the globals and one
// worksheet of `rows` rows, A holding the row number and B the text "row".

#include <string>

namespace tabulon::testdoubles {

std::string biff8Workbook(int rows);

// The offset of the Workbook stream's first byte in the file that biff8Workbook returns, and
// the stream's size (its sectors follow one another there).
struct StreamPlace {
    std::size_t offset;
    std::size_t size;
};
StreamPlace biff8WorkbookStream(const std::string& workbook);

}  // namespace tabulon::testdoubles
