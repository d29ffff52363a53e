/*
 * Reduces the styles part to one NumberForm per cell style. While the XML is parsed, the handler
 * only collects the form of each custom format code and the format id of each cellXfs entry; the
 * two are matched once parsing is over, so their order in the part does not matter.
 */
#include "model/styles.h"

#include <charconv>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/number_format.h"
#include "xml/expat_part.h"
#include "xml/namespaces.h"

namespace tabulon::xlsx {
namespace {

// A missing attribute, one without leading digits or one too large for 32 bits gives 0.
std::uint32_t parseId(const char* text) {
    if (!text) return 0;
    const std::string_view t(text);
    std::uint32_t value = 0;
    std::from_chars(t.data(), t.data() + t.size(), value);
    return value;
}

NumberForm codeForm(const char* code) {
    if (!code) return NumberForm::plain;
    // Elapsed time is tested first because "[h]:mm:ss" also has m and s outside its brackets and
    // would pass as a date.
    if (isElapsedTimeFormatCode(code)) return NumberForm::duration;
    return isDateFormatCode(code) ? NumberForm::date : NumberForm::plain;
}

NumberForm builtinForm(std::uint32_t id) {
    if (isBuiltinElapsedTimeFormat(id)) return NumberForm::duration;
    return isBuiltinDateFormat(id) ? NumberForm::date : NumberForm::plain;
}

}  // namespace

Styles Styles::parse(ByteSource& source) {
    struct Handler final : ExpatHandler {
        std::unordered_map<std::uint32_t, NumberForm> custom_forms;  // numFmtId -> its code's form
        std::vector<std::uint32_t> xf_formats;
        int in_cell_xfs = 0;
        void start(std::string_view uri, std::string_view local, const Attributes& attrs) override {
            if (!ns::isMain(uri)) return;
            if (local == "numFmt") {
                custom_forms[parseId(attrs.find({}, "numFmtId"))] =
                    codeForm(attrs.find({}, "formatCode"));
            } else if (local == "cellXfs") {
                ++in_cell_xfs;
            } else if (local == "xf" && in_cell_xfs > 0) {
                // Counted only inside cellXfs, since an xf from another list would shift the
                // indexes that cells refer to.
                xf_formats.push_back(parseId(attrs.find({}, "numFmtId")));
            }
        }
        void end(std::string_view uri, std::string_view local) override {
            if (ns::isMain(uri) && local == "cellXfs") --in_cell_xfs;
        }
    } handler;
    parseWithExpat(source, handler);

    Styles styles;
    styles.forms_.reserve(handler.xf_formats.size());
    for (const std::uint32_t id : handler.xf_formats) {
        // A code stored in the file wins over the built-in meaning of its id: id 14 with the code
        // "0.00" is plain.
        const auto custom = handler.custom_forms.find(id);
        styles.forms_.push_back(custom != handler.custom_forms.end() ? custom->second
                                                                     : builtinForm(id));
    }
    return styles;
}

}  // namespace tabulon::xlsx
