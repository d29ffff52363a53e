/*
 * Opens an XLSX package, lists its sheets and streams their cells to a caller's sink. The
 * constructor reads only the workbook part and relationships; shared strings and styles wait for
 * the first sheet access and are then kept. Sheet access goes through Impl::withStream, which
 * gives a SheetStream a function that opens a fresh scanner for each pass, and the sheet's stored
 * facts, so that measuring is shared between calls. An XlsxError gathers its part, sheet and file
 * names as it passes outward through the catch blocks.
 */
#include "workbook.h"

#include <algorithm>

#include "base/memory_source.h"
#include "model/parallel_shared_strings.h"
#include "model/shared_strings.h"
#include "model/styles.h"
#include "model/workbook_part.h"
#include "package/part_names.h"
#include "package/read_ahead_source.h"
#include "package/relationships.h"
#include "package/zip_archive.h"
#include "path_text.h"
#include "sheet/parallel_sheet_scanner.h"
#include "sheet/sheet_stream.h"
#include "sheet/worksheet_scanner.h"

namespace tabulon::xlsx {
namespace {

constexpr std::uint64_t read_ahead_from_size = std::uint64_t{4} << 20;
// Sheet and shared-strings parts from this size are scanned on several threads when the reader
// may use them.
constexpr std::uint64_t parallel_from_size = std::uint64_t{4} << 20;

// A root element without sheet data, which lets chart sheets take the same scanner path as real
// worksheets.
constexpr std::string_view empty_worksheet =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"/>)";

// A cell refers to a shared string in no fewer bytes than <c t="s"><v>0</v></c>; sheets of n bytes
// refer to at most n / that many items. Small workbooks may carry a table of up to a million items.
constexpr std::uint64_t min_shared_string_cell_bytes = 21;
// This floor governs until the sheets total about 22 MB, which is 21 bytes times 1,048,576 items.
constexpr std::uint64_t min_shared_strings_budget = std::uint64_t{1} << 20;

// Types not listed here count as worksheets.
SheetKind kindOfRelationship(std::string_view type) {
    const auto kind = Relationships::kindOf(type);
    if (kind == "chartsheet") return SheetKind::chartsheet;
    if (kind == "dialogsheet") return SheetKind::dialogsheet;
    if (kind == "xlMacrosheet" || kind == "xlIntlMacrosheet") return SheetKind::macrosheet;
    return SheetKind::worksheet;
}

}  // namespace

// Holds the open archive and what has been read from it. sheets and infos are filled together in
// workbook order, so one index serves both.
struct Workbook::Impl {
    struct Sheet {
        SheetInfo info;
        std::string part;  // empty when the workbook's relationships do not name it
        // Empty until a pass has measured the sheet; SheetStream fills it and later calls reuse
        // it.
        std::optional<SheetFacts> facts;
    };

    // Kept as UTF-8 text for naming the file in errors raised after construction.
    std::string file;
    ZipArchive archive;
    std::string workbook_part;
    std::vector<Sheet> sheets;
    std::vector<SheetInfo> infos;
    DateSystem dateSystem = DateSystem::Excel1900;
    std::string strings_part;
    std::string styles_part;
    bool details_loaded = false;
    SharedStrings strings;
    Styles styles;
    std::size_t threads = 1;

    explicit Impl(const std::filesystem::path& path)
        : file(files::utf8FromPath(path)), archive(path) {}

    // A part that isn't in the archive gives 0, which is below the size thresholds, so the caller
    // goes on to openPart and gets its missing_part error there.
    std::uint64_t partSize(const std::string& part) const {
        const auto index = archive.find(part);
        return index ? archive.recordedSize(*index) : 0;
    }

    std::uint64_t partIndex(const std::string& part) const {
        const auto index = archive.find(part);
        if (!index)
            throw XlsxError(ErrorKind::missing_part, "the part is missing from the workbook", part);
        return *index;
    }

    // The part's bytes inflated as they are read, on the reading thread.
    std::unique_ptr<ByteSource> inflatePart(const std::string& part) const {
        return archive.open(partIndex(part));
    }

    std::unique_ptr<ByteSource> openPart(const std::string& part) const {
        const std::uint64_t index = partIndex(part);
        auto source = archive.open(index);
        // Large parts (worksheets, shared strings) inflate on a thread of their own while the
        // scanner reads, where the reader may use threads; for small ones a thread costs more
        // than it saves.
        if (threads > 1 && archive.recordedSize(index) >= read_ahead_from_size)
            return std::make_unique<ReadAheadSource>(std::move(source));
        return source;
    }

    // Returns what f returns. A failure gets the part's name added and is rethrown as the same
    // exception object, so details it already holds stay with it.
    template <typename F>
    auto inPart(const std::string& part, F&& f) const {
        try {
            return f();
        } catch (XlsxError& e) {
            e.withPart(part);
            throw;
        }
    }

    void loadStructure() {
        // The package's root relationships name the workbook part; packages without them
        // keep it at its usual place.
        workbook_part = "xl/workbook.xml";
        const bool has_root_relationships = archive.find("_rels/.rels").has_value();
        if (!has_root_relationships && !archive.find(workbook_part))
            throw XlsxError(ErrorKind::not_a_workbook,
                            "a zip archive without a workbook part, so not an XLSX workbook");
        if (has_root_relationships) {
            const auto root = inPart("_rels/.rels", [&] {
                auto source = openPart("_rels/.rels");
                return Relationships::parse(*source, "");
            });
            // If the root relationships name no office document, the usual place set above stays
            // in force.
            if (const auto* office = root.firstOfKind("officeDocument"))
                workbook_part = office->target;
        }
        const auto book = inPart(workbook_part, [&] {
            auto source = openPart(workbook_part);
            return WorkbookPart::parse(*source);
        });
        dateSystem = book.date1904 ? DateSystem::Excel1904 : DateSystem::Excel1900;
        // Sheets, shared strings and styles are found only through this part, so opening a
        // workbook fails if it is absent.
        const std::string rels_part = relationshipsPartOf(workbook_part);
        const auto rels = inPart(rels_part, [&] {
            auto source = openPart(rels_part);
            return Relationships::parse(*source, workbook_part);
        });
        for (const auto& entry : book.sheets) {
            Sheet sheet;
            sheet.info.title = entry.name;
            sheet.info.hidden = entry.hidden;
            sheet.info.very_hidden = entry.very_hidden;
            // A sheet whose relationship isn't found is still listed, as a worksheet with an empty
            // part. The workbook opens, and only reading that sheet fails.
            if (const auto* r = rels.byId(entry.relationship_id)) {
                sheet.info.kind = kindOfRelationship(r->type);
                sheet.part = r->target;
            }
            infos.push_back(sheet.info);
            sheets.push_back(std::move(sheet));
        }
        if (const auto* r = rels.firstOfKind("sharedStrings")) strings_part = r->target;
        if (const auto* r = rels.firstOfKind("styles")) styles_part = r->target;
    }

    // The most shared-string items that the workbook's sheets can refer to, by their sizes.
    std::size_t sharedStringsBudget() const {
        std::uint64_t sheet_bytes = 0;
        for (const auto& sheet : sheets) {
            if (sheet.part.empty()) continue;
            if (const auto index = archive.find(sheet.part)) {
                // The sum stops at UINT64_MAX, since a wrapped sum would give far too small a
                // budget.
                const std::uint64_t bound = archive.sizeBound(*index);
                sheet_bytes = bound > UINT64_MAX - sheet_bytes ? UINT64_MAX : sheet_bytes + bound;
            }
        }
        // Sheets totalling 42,000,000 bytes allow 2,000,000 items; at 2,100,000 bytes the quotient
        // is 100,000, so the floor of 1,048,576 applies.
        const std::uint64_t budget =
            std::max(min_shared_strings_budget, sheet_bytes / min_shared_string_cell_bytes);
        // Keeps the conversion from cutting off high bits where size_t is narrower than 64 bits.
        return static_cast<std::size_t>(std::min<std::uint64_t>(budget, SIZE_MAX));
    }

    // Shared strings and styles, read when the first sheet is.
    void loadDetails() {
        if (details_loaded) return;
        // A workbook may lack either part: strings and styles then stay as constructed, and with
        // empty styles no cell style counts as a date.
        if (!strings_part.empty() && archive.find(strings_part)) {
            strings = inPart(strings_part, [&] {
                // The parallel parser is handed a function that opens the part, not one open
                // source. It uses inflatePart, so no read-ahead thread is added to the scanning
                // threads.
                if (threads > 1 && partSize(strings_part) >= parallel_from_size)
                    return parseSharedStringsInPieces([&] { return inflatePart(strings_part); },
                                                      sharedStringsBudget(), threads);
                auto source = openPart(strings_part);
                return SharedStrings::parse(*source, sharedStringsBudget());
            });
        }
        if (!styles_part.empty() && archive.find(styles_part)) {
            styles = inPart(styles_part, [&] {
                auto source = openPart(styles_part);
                return Styles::parse(*source);
            });
        }
        // Set only once both parts are read, so after a failure the next sheet access tries again.
        details_loaded = true;
    }

    // Throws std::out_of_range, which the XlsxError handlers let through unchanged, as a bad index
    // is the caller's mistake.
    Sheet& sheetAt(std::size_t index) {
        if (index >= sheets.size()) throw std::out_of_range("no sheet " + std::to_string(index));
        return sheets[index];
    }

    // Runs f with a stream over the sheet; chart sheets read as sheets without cells.
    template <typename F>
    void withStream(std::size_t index, F&& f) {
        // Looked up outside the try block because the handler below needs the sheet's title.
        Sheet& sheet = sheetAt(index);
        try {
            // Runs inside the try block, so a failure in the shared strings or styles names that
            // part and also the sheet being read.
            loadDetails();
            if (sheet.info.kind == SheetKind::chartsheet) {
                // A chart sheet holds no cells: it reads as a worksheet without any.
                SheetStream stream(
                    [&] {
                        // Each call builds a new scanner, since a scanner reads front to back once
                        // and a stream may need several passes.
                        return std::make_unique<WorksheetScanner>(
                            std::make_unique<MemorySource>(empty_worksheet), strings, styles);
                    },
                    sheet.facts);
                f(stream);
                return;
            }
            if (sheet.part.empty())
                throw XlsxError(ErrorKind::missing_part,
                                "the workbook's relationships do not name this sheet's part");
            // f runs within inPart as well, because rows are read while it runs and a failure
            // halfway through must still name the part.
            inPart(sheet.part, [&] {
                SheetStream stream(
                    [&]() -> std::unique_ptr<SheetRows> {
                        // The choice is made on each opening, so every pass over a large part is
                        // scanned in parallel when threads allow.
                        if (threads > 1 && partSize(sheet.part) >= parallel_from_size)
                            return std::make_unique<ParallelSheetScanner>(
                                [&] { return inflatePart(sheet.part); }, strings, styles, threads);
                        return std::make_unique<WorksheetScanner>(openPart(sheet.part), strings,
                                                                  styles);
                    },
                    sheet.facts);
                f(stream);
            });
        } catch (XlsxError& e) {
            e.withSheet(sheet.info.title);
            throw;
        }
    }
};

// Cells lie row after row, so row i starts at i times the width. For rows 5 to 7 and columns 2 to
// 4, i = 1 gives row 6 with cells_[3] to cells_[5]. i must be below rowCount(), and the returned
// cells are a view into this block.
Row CellBlock::row(std::size_t i) const {
    const std::size_t width = rect_.cols.size();
    return Row{rect_.rows.first + static_cast<std::uint32_t>(i), rect_.cols.first,
               std::span<const Cell>(cells_).subspan(i * width, width)};
}

// Copies streamed rows into a block, texts included, because the cells it is given point to text
// that the reader reuses.
struct CellBlock::BlockSink final : RowSink {
    CellBlock& block;
    explicit BlockSink(CellBlock& b) : block(b) {}
    void start(Span) override {
        // A read may start over with other columns or after a broken-off delivery, so whatever
        // arrived before is discarded.
        block.cells_.clear();
        block.texts_.clear();
    }
    void row(const Row& row) override {
        for (const Cell& cell : row.cells) {
            Cell kept = cell;
            if (!cell.text.empty()) {
                // Each string has its own allocation, so its characters stay put when texts_ grows
                // or the block is moved. Strings stored directly in the vector could move, and
                // short ones would take their characters along, leaving kept.text dangling.
                block.texts_.push_back(std::make_unique<std::string>(cell.text));
                kept.text = *block.texts_.back();
            }
            block.cells_.push_back(kept);
        }
    }
};

Workbook::Workbook(const std::filesystem::path& path) {
    try {
        impl_ = std::make_unique<Impl>(path);
        impl_->loadStructure();
    } catch (XlsxError& e) {
        // Uses path and not impl_->file, because impl_ is still null if opening the archive
        // throws.
        e.withFile(files::utf8FromPath(path));
        throw;
    }
}

// Defined here, where Impl is complete, as unique_ptr needs that to delete it.
Workbook::~Workbook() = default;

const std::vector<SheetInfo>& Workbook::sheets() const { return impl_->infos; }

std::optional<std::size_t> Workbook::findSheet(std::string_view title) const {
    // If titles repeat, the first match wins.
    for (std::size_t i = 0; i < impl_->infos.size(); ++i)
        if (impl_->infos[i].title == title) return i;
    return std::nullopt;
}

DateSystem Workbook::dateSystem() const { return impl_->dateSystem; }

void Workbook::setThreads(std::size_t threads) {
    // 0 is raised to 1. The value is consulted when a part is opened, so a change affects later
    // openings, but shared strings already loaded are not parsed again.
    impl_->threads = std::max<std::size_t>(threads, 1);
}

// The first call for a sheet may scan all of it; once its facts are stored, by this or by read,
// the answer comes without another pass.
CellRect Workbook::usedRange(std::size_t sheet) {
    CellRect used;
    try {
        impl_->withStream(sheet, [&](SheetStream& stream) { used = stream.facts().used; });
    } catch (XlsxError& e) {
        e.withFile(impl_->file);
        throw;
    }
    return used;
}

void Workbook::read(std::size_t sheet, const Area& area, RowSink& sink) {
    try {
        impl_->withStream(sheet, [&](SheetStream& stream) { stream.read(area, sink); });
    } catch (XlsxError& e) {
        e.withFile(impl_->file);
        throw;
    }
}

CellBlock Workbook::readBlock(std::size_t sheet, CellRef corner1, CellRef corner2) {
    CellBlock block;
    // Rows and columns are ordered separately, so any two opposite corners work: row 5, column 1
    // and row 2, column 4 give rows 2 to 5 and columns 1 to 4.
    block.rect_ =
        CellRect{{std::min(corner1.row, corner2.row), std::max(corner1.row, corner2.row)},
                 {std::min(corner1.col, corner2.col), std::max(corner1.col, corner2.col)}};
    CellBlock::BlockSink sink(block);
    // Absent rows and cells arrive as empty ones, so memory grows with the rectangle's area and
    // not with the number of values in it.
    read(sheet, Area::of(block.rect_), sink);
    return block;
}

}  // namespace tabulon::xlsx
