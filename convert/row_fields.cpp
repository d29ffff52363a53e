/*
 * Turns a row into one text view per cell, in cell order. Text and error cells are viewed where
 * the row holds them; the other kinds are written by appendMadeText into one buffer shared by the
 * whole row. The views therefore last only until the next call of `of` or until the row's text
 * goes away.
 */
#include "row_fields.h"

namespace tabulon {

std::span<const std::string_view> RowFields::of(const xlsx::Row& row) {
    // Made texts are pointed at only once the buffer has stopped growing.
    texts_.clear();
    pieces_.clear();
    for (const xlsx::Cell& cell : row.cells) {
        const std::size_t begin = texts_.size();
        const bool made = appendMadeText(cell);
        // Offsets survive a reallocation of the buffer, pointers would not. Made texts "12" and
        // "7" give the ranges 0 to 2 and 2 to 3.
        pieces_.push_back({made, begin, texts_.size()});
    }
    fields_.resize(pieces_.size());
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& piece = pieces_[i];
        fields_[i] = piece.made
                         ? std::string_view(texts_).substr(piece.begin, piece.end - piece.begin)
                         : row.cells[i].text;
    }
    return fields_;
}

// Returns false, with nothing appended, when the cell's own text is the field.
bool RowFields::appendMadeText(const xlsx::Cell& cell) {
    switch (cell.kind) {
        case xlsx::CellKind::empty:
            return true;  // an empty made text, whatever the cell holds
        case xlsx::CellKind::text:
        case xlsx::CellKind::error:
            return false;
        case xlsx::CellKind::boolean:
            texts_ += boolText(cell.text == "1");
            return true;
        case xlsx::CellKind::date_text:
            if (auto shown = isoDateTimeText(cell.text))
                texts_ += *shown;
            else
                texts_ += cell.text;
            return true;
        case xlsx::CellKind::number:
            break;
    }
    // A date or duration that yields no text falls through to the plain number below.
    const std::optional<std::string> shown =
        cell.number_form == xlsx::NumberForm::date       ? dateTimeText(cell.number(), dates_)
        : cell.number_form == xlsx::NumberForm::duration ? durationText(cell.number())
                                                         : std::nullopt;
    if (shown) {
        texts_ += *shown;
        return true;
    }
    // The stored text is tried as an integer before the floating-point value is used.
    if (auto digits = integerText(cell.text))
        texts_ += *digits;
    else
        texts_ += floatText(cell.number());
    return true;
}

}  // namespace tabulon
