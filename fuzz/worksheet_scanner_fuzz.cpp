// The worksheet scanner and the sheet stream over one worksheet document, without the archive:
// every area must come out with one cell per column and rows in ascending order, whatever the
// document holds; every failure must be an XlsxError. A small slice budget makes rows out of
// order take several passes.
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/memory_source.h"
#include "base/xlsx_error.h"
#include "sheet/sheet_stream.h"

namespace {

using namespace tabulon;
using namespace tabulon::xlsx;

const SharedStrings& strings() {
    static const SharedStrings table = [] {
        MemorySource source(
            R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>a</t></si><si><r><t>b</t></r></si><si><t/></si></sst>)");
        return SharedStrings::parse(source, 3);
    }();
    return table;
}

struct OrderedSink final : RowSink {
    Span cols;
    std::uint32_t last = 0;
    void start(Span c) override {
        cols = c;
        last = 0;
    }
    void row(const Row& row) override {
        if (row.cells.size() != cols.size() || row.number <= last) __builtin_trap();
        last = row.number;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view doc(reinterpret_cast<const char*>(data), size);
    static const Styles styles;
    std::optional<SheetFacts> facts;
    SheetStream stream(
        [&] {
            return std::make_unique<WorksheetScanner>(std::make_unique<MemorySource>(doc, 61),
                                                      strings(), styles);
        },
        facts, 4096);
    try {
        OrderedSink sink;
        stream.read(Area::usedRange(), sink);
        stream.read(Area::of({{2, 9}, {1, 4}}), sink);
        stream.read(Area{Span{1, 2}, std::nullopt}, sink);
    } catch (const XlsxError&) {
    }
    return 0;
}
