/*
 * Collects from a workbook part whether its dates count from 1904, and its sheets in document
 * order, in a single pass of expat events that a local handler turns into the result. Elements
 * outside the main namespace are passed over.
 */
#include "workbook_part.h"

#include "expat_part.h"
#include "namespaces.h"

namespace tabulon::xlsx {

WorkbookPart WorkbookPart::parse(ByteSource& source) {
    struct Handler final : ExpatHandler {
        WorkbookPart result;
        void start(std::string_view uri, std::string_view local, const Attributes& attrs) override {
            if (!ns::is_main(uri)) return;
            if (local == "workbookPr") {
                const char* value = attrs.find({}, "date1904");
                if (value) {
                    const std::string_view v(value);
                    // Both spellings of a true XML boolean count; "0", "false" or anything else
                    // stores false.
                    result.date1904 = v == "1" || v == "true";
                }
            } else if (local == "sheet") {
                const char* name = attrs.find({}, "name");
                const char* id = attrs.find_any(
                    {ns::relationships_transitional, ns::relationships_strict}, "id");
                const char* state = attrs.find({}, "state");
                const std::string_view s = state ? state : "";
                // A missing name or id becomes an empty string, so the sheet still holds its place
                // in the list.
                result.sheets.push_back(
                    {name ? name : "", id ? id : "", s == "hidden" || s == "veryHidden"});
            }
        }
    } handler;
    parse_with_expat(source, handler);
    return std::move(handler.result);
}

}  // namespace tabulon::xlsx
