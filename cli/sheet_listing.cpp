/*
 * Turns a workbook's sheet list into tab-separated lines and prints them. listSheets builds the
 * whole listing before it writes, so a workbook that fails while being read leaves stdout empty
 * and the cause on stderr.
 */
#include "sheet_listing.h"

#include <cstdio>

#include "messages.h"
#include "path_text.h"
#include "run_common.h"
#include "run_failure.h"
#include "visible_text.h"
#include "xlsx_failure.h"

namespace tabulon::cli {

namespace {

const char* stateWord(const xlsx::SheetInfo& sheet) {
    if (sheet.very_hidden) return "very hidden";
    return sheet.hidden ? "hidden" : "visible";
}

}  // namespace

std::string sheetListing(const std::vector<xlsx::SheetInfo>& sheets) {
    std::string listing;
    int worksheets = 0;
    for (const xlsx::SheetInfo& sheet : sheets) {
        const bool counted = sheet.kind == xlsx::SheetKind::worksheet;
        // Only worksheets advance the number: worksheet, chart, worksheet gives 1, -, 2.
        listing += (counted ? std::to_string(++worksheets) : std::string("-")) + "\t" +
                   visibleText(sheet.title) + "\t" + stateWord(sheet) + "\n";
    }
    return listing;
}

int listSheets(const std::string& path) {
    std::string listing;
    try {
        listing = sheetListing(xlsx::Workbook(files::pathFromUtf8(path)).sheets());
    } catch (const xlsx::XlsxError& e) {
        const std::string text = workbookFailureText(e, {path, {}, {}, {}});
        std::fprintf(stderr, "%s %s\n", kErrTitle, visibleText(text, LineBreaks::Kept).c_str());
        return 1;
    }
    std::fputs(listing.c_str(), stdout);
    // Flushing here lets a failed write, such as on a full disk, show in the result.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace tabulon::cli
