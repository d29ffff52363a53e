#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "base/byte_source.h"
#include "model/shared_strings.h"

namespace tabulon::xlsx {

// A large shared-strings part read as SharedStrings::parse reads it, its items parsed on several
// threads: the part's bytes are cut into pieces of about piece_size just before an "<si", the
// first piece is read up to its <sst> on the calling thread, and each piece is parsed on a thread
// of its own with the open <sst> as its start; the pieces' items join in order. A cut that does
// not fall between two elements inside the <sst> (an "<si" in a comment or CDATA), a piece that
// fails in any way, more items than max_entries and a failure of the part's bytes all give the
// part to SharedStrings::parse from its start (its bytes inflating a few chunks ahead on a thread
// of their own), so that every table and every failure is its. open gives the part's bytes as
// they inflate, read straight into the pieces.
// Memory: the table, and at most `threads` pieces in work (each its bytes and its items), each
// parsed on a thread of its own while this one inflates the next.
SharedStrings parseSharedStringsInPieces(const std::function<std::unique_ptr<ByteSource>()>& open,
                                         std::size_t max_entries, std::size_t threads,
                                         std::size_t piece_size = std::size_t{1} << 20);

}  // namespace tabulon::xlsx
