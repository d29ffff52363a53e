#include "model/parallel_shared_strings.h"

#include <algorithm>
#include <deque>
#include <future>
#include <optional>

#include "base/memory_source.h"
#include "package/read_ahead_source.h"
#include "xml/piece_cutter.h"
#include "xml/xml_scanner.h"

namespace tabulon::xlsx {

namespace {

struct PieceItems {
    SharedStrings items;
    bool sound = false;  // parsed without failure, ending where a piece must end
};

// Where the items of every piece are read from: inside the open <sst>.
struct Start {
    XmlScanner::Context xml;
    std::size_t root_depth;
};

PieceItems parseItems(XmlScanner& xml, std::size_t root_depth, bool last, std::size_t max_entries) {
    PieceItems result;
    try {
        xml.endPieceAtDepth(root_depth);
        // A piece ends between two elements inside the <sst>, the last one with the document.
        result.sound = result.items.readItems(xml, max_entries, root_depth) == last;
    } catch (...) {
        result.sound = false;
    }
    return result;
}

}  // namespace

SharedStrings parseSharedStringsInPieces(const std::function<std::unique_ptr<ByteSource>()>& open,
                                         std::size_t max_entries, std::size_t threads,
                                         std::size_t piece_size) {
    const auto alone = [&] {
        ReadAheadSource source(open());
        return SharedStrings::parse(source, max_entries);
    };
    PieceCutter cutter(open(), "<si", piece_size);
    std::optional<PieceCutter::Piece> first = cutter.next();
    if (!first) return alone();
    // The first piece up to the start of its root, on this thread.
    MemorySource first_bytes(first->bytes());
    XmlScanner head(first_bytes);
    SharedStrings::mapNamespaces(head);
    std::optional<Start> start;
    try {
        XmlScanner::Token token;
        while ((token = head.next()) != XmlScanner::Token::start_element &&
               token != XmlScanner::Token::end_of_document) {
        }
        if (token == XmlScanner::Token::start_element && head.localName() == "sst" &&
            !head.selfClosing())
            start = Start{head.context(), head.depth()};
    } catch (...) {
        start.reset();
    }
    if (!start) return alone();

    std::deque<std::future<PieceItems>> in_work;  // in the part's order
    const bool first_last = first->last;
    in_work.push_back(std::async(std::launch::async, [&head, &start, first_last, max_entries] {
        return parseItems(head, start->root_depth, first_last, max_entries);
    }));
    SharedStrings table;
    bool sound = true;
    // Joins the oldest piece's items to the table; false once the part must be read alone.
    bool too_many = false;
    const auto joinOldest = [&] {
        PieceItems piece = in_work.front().get();
        in_work.pop_front();
        if (!sound || !piece.sound) return sound = false;
        // The pieces so far read as one parse reads them, so it would stop at this one's items.
        too_many = table.size() + piece.items.size() > max_entries;
        if (too_many) return sound = false;
        table.append(piece.items);
        return true;
    };
    bool cut_whole = first_last;
    while (sound && !cut_whole) {
        std::optional<PieceCutter::Piece> cut = cutter.next();
        if (!cut) break;  // the part's bytes failed, or no cut was found
        cut_whole = cut->last;
        in_work.push_back(std::async(
            std::launch::async, [piece = std::move(*cut), &start, max_entries]() mutable {
                MemorySource bytes(piece.bytes());
                XmlScanner xml(bytes, start->xml, piece.offset);  // the namespaces come with it
                return parseItems(xml, start->root_depth, piece.last, max_entries);
            }));
        if (in_work.size() >= std::max<std::size_t>(threads, 1)) joinOldest();
    }
    while (!in_work.empty()) joinOldest();
    if (too_many) throw SharedStrings::tooManyItems(max_entries);
    if (sound && cut_whole) return table;
    table = SharedStrings();  // its memory is not held while the part is read again
    return alone();
}

}  // namespace tabulon::xlsx
