#pragma once

#include <cstdint>
#include <vector>

#include "base/byte_source.h"
#include "model/cell.h"

namespace tabulon::xlsx {

// From the styles part, what a reader of values needs: whether each cell style (the s attribute
// of a cell, an index into cellXfs) shows numbers as dates or times, as elapsed times, or plain.
class Styles {
  public:
    Styles() = default;
    static Styles parse(ByteSource& source);

    NumberForm numberForm(std::uint32_t style_index) const {
        return style_index < forms_.size() ? forms_[style_index] : NumberForm::plain;
    }

  private:
    std::vector<NumberForm> forms_;
};

}  // namespace tabulon::xlsx
