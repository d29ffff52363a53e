#pragma once
// The XML of a workbook of one sheet of text cells, as Excel reads it: the fixed parts, and the
// sheet's pieces (its head with the dimension, its cells, its tail) for writing it as a stream.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::workbook {

struct FixedPart {
    std::string name;
    std::string xml;
};

// The parts other than the sheet, in the order they are stored. sheetTitle is not empty and
// has passed sheetTitleProblem (sheet_title.h).
std::vector<FixedPart> fixedParts(std::string_view sheetTitle);

inline constexpr std::string_view kSheetPartName = "xl/worksheets/sheet1.xml";

// The sheet's first bytes up to and including its <dimension> element, padded with white space
// to sheetHeadSize() whatever the range, so that it can be written in place once the range is
// known. range is a reference such as "A1" or "A1:J200000".
std::string sheetHead(std::string_view range);
std::size_t sheetHeadSize();
// What follows the head before the first row, and what ends the sheet after the last.
std::string_view sheetBodyStart();
std::string_view sheetTail();

// The range reference of the cells from (firstRow, firstColumn) to (lastRow, lastColumn), rows
// from 1 and columns from 0; "A1" when the sheet has no cells (firstRow 0).
std::string rangeReference(std::uint64_t firstRow, std::size_t firstColumn, std::uint64_t lastRow,
                           std::size_t lastColumn);

// Appends <c r="..." t="inlineStr"><is><t>text</t></is></c>. reference is the cell's
// reference ("B7"); text is the cell text with its _xHHHH_ escapes already applied; this adds
// the XML escapes and spells the characters that XML cannot hold as _xHHHH_.
void appendInlineStringCell(std::string& xml, std::string_view reference, std::string_view text);

}  // namespace tabulon::workbook
