#pragma once
// The CSV fields of one row that the XLSX reader delivers, one per cell, in the value forms
// of cell_text.h.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cell_text.h"
#include "model/cell.h"

namespace tabulon {

class RowFields {
  public:
    explicit RowFields(DateSystem dates) : dates_(dates) {}

    // The fields of the row's cells from left to right; valid until the next call.
    std::span<const std::string_view> of(const xlsx::Row& row);

  private:
    // Appends the field of a number, date, duration or logical to texts_ and returns true; returns
    // false for a cell whose own text (none for an empty cell) is the field.
    bool appendMadeText(const xlsx::Cell& cell);

    struct Piece {
        bool made;
        std::size_t begin, end;  // in texts_, for made texts
    };

    DateSystem dates_;
    std::string texts_;  // the texts made for the row's numbers, dates and logicals
    std::vector<Piece> pieces_;
    std::vector<std::string_view> fields_;
};

}  // namespace tabulon
