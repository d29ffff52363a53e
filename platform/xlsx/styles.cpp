/*
 * Reduces the styles part to one NumberForm per cell style, so that a cell's style index is
 * answered by a plain vector lookup. The handler collects the custom formats by id and the format
 * id of each cell style while expat reports elements. Ids are resolved to forms only after the
 * whole part is read, so the order of the two lists in the part does not matter.
 */
#include "styles.h"

#include <charconv>
#include <string>
#include <string_view>
#include <unordered_map>

#include "expat_part.h"
#include "namespaces.h"
#include "number_format.h"

namespace tabulon::xlsx {
namespace {

// Gives 0 for a missing attribute, for text without leading digits and for a number past 32 bits,
// because from_chars leaves value untouched when it fails.
std::uint32_t parse_id(const char* text) {
    if (!text) return 0;
    const std::string_view t(text);
    std::uint32_t value = 0;
    std::from_chars(t.data(), t.data() + t.size(), value);
    return value;
}

// Elapsed time is tested first, so a code that both tests accept counts as a duration.
NumberForm code_form(const char* code) {
    if (!code) return NumberForm::plain;
    if (is_elapsed_time_format_code(code)) return NumberForm::duration;
    return is_date_format_code(code) ? NumberForm::date : NumberForm::plain;
}

NumberForm builtin_form(std::uint32_t id) {
    if (is_builtin_elapsed_time_format(id)) return NumberForm::duration;
    return is_builtin_date_format(id) ? NumberForm::date : NumberForm::plain;
}

}  // namespace

Styles Styles::parse(ByteSource& source) {
    struct Handler final : ExpatHandler {
        std::unordered_map<std::uint32_t, NumberForm> custom_forms;  // numFmtId -> its code's form
        std::vector<std::uint32_t> xf_formats;
        int in_cell_xfs = 0;
        void start(std::string_view uri, std::string_view local, const Attributes& attrs) override {
            if (!ns::is_main(uri)) return;
            if (local == "numFmt") {
                custom_forms[parse_id(attrs.find({}, "numFmtId"))] =
                    code_form(attrs.find({}, "formatCode"));
            } else if (local == "cellXfs") {
                // xf elements also occur under cellStyleXfs, whose positions are not what a cell's
                // s attribute counts; this counter keeps them out of xf_formats.
                ++in_cell_xfs;
            } else if (local == "xf" && in_cell_xfs > 0) {
                xf_formats.push_back(parse_id(attrs.find({}, "numFmtId")));
            }
        }
        void end(std::string_view uri, std::string_view local) override {
            if (ns::is_main(uri) && local == "cellXfs") --in_cell_xfs;
        }
    } handler;
    parse_with_expat(source, handler);

    Styles styles;
    styles.forms_.reserve(handler.xf_formats.size());
    for (const std::uint32_t id : handler.xf_formats) {
        // A format defined in the part wins over the builtin meaning of the same id.
        const auto custom = handler.custom_forms.find(id);
        styles.forms_.push_back(custom != handler.custom_forms.end() ? custom->second
                                                                     : builtin_form(id));
    }
    return styles;
}

}  // namespace tabulon::xlsx
