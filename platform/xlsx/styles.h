#pragma once

#include <cstdint>
#include <vector>

#include "byte_source.h"

namespace tabulon::xlsx {

// From the styles part, what a reader of values needs: whether each cell style (the s attribute
// of a cell, an index into cellXfs) shows numbers as dates or times.
class Styles {
  public:
    Styles() = default;
    static Styles parse(ByteSource& source);

    bool is_date(std::uint32_t style_index) const {
        return style_index < date_.size() && date_[style_index];
    }

  private:
    std::vector<bool> date_;
};

}  // namespace tabulon::xlsx
