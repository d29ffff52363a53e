/*
 * Collects the sheet list and the date system from the workbook XML in a single pass. The handler
 * fills a WorkbookPart as elements start, and the result is handed out only if the root element
 * was a workbook in a main spreadsheet namespace.
 */
#include "model/workbook_part.h"

#include "base/xlsx_error.h"
#include "xml/expat_part.h"
#include "xml/namespaces.h"

namespace tabulon::xlsx {

WorkbookPart WorkbookPart::parse(ByteSource& source) {
    struct Handler final : ExpatHandler {
        WorkbookPart result;
        bool root_seen = false;
        bool root_is_workbook = false;
        void start(std::string_view uri, std::string_view local, const Attributes& attrs) override {
            // This comes before the namespace test so that a foreign root is recorded too;
            // otherwise a workbook element nested inside it would be taken for the root.
            if (!root_seen) {
                root_seen = true;
                root_is_workbook = ns::isMain(uri) && local == "workbook";
            }
            if (!ns::isMain(uri)) return;
            if (local == "workbookPr") {
                const char* value = attrs.find({}, "date1904");
                if (value) {
                    const std::string_view v(value);
                    // Any other value, like a missing attribute, leaves the 1904 date system off.
                    result.date1904 = v == "1" || v == "true";
                }
            } else if (local == "sheet") {
                const char* name = attrs.find({}, "name");
                const char* id =
                    attrs.findAny({ns::relationships_transitional, ns::relationships_strict}, "id");
                const char* state = attrs.find({}, "state");
                const std::string_view s = state ? state : "";
                // Missing attributes become empty strings and the sheet is still listed, so
                // positions follow the part. "veryHidden" sets both flags, "hidden" only the
                // first.
                result.sheets.push_back({name ? name : "", id ? id : "",
                                         s == "hidden" || s == "veryHidden", s == "veryHidden"});
            }
        }
    } handler;
    parseWithExpat(source, handler);
    // A package whose main part is a presentation or a document (a PowerPoint or Word file
    // named .xlsx) would otherwise read as a workbook without sheets.
    if (!handler.root_is_workbook)
        throw XlsxError(ErrorKind::not_a_workbook,
                        "the main part is not a spreadsheet workbook, so not an XLSX workbook");
    return std::move(handler.result);
}

}  // namespace tabulon::xlsx
