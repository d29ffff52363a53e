/*
 * Collects the relationships of one part from its XML into a list in document order, which the
 * lookups search from the front. Targets are resolved while parsing, so users of the list get part
 * names and need not know the source part.
 */
#include "package/relationships.h"

#include "package/part_names.h"
#include "xml/expat_part.h"

namespace tabulon::xlsx {

std::string_view Relationships::kindOf(std::string_view type) {
    // A type ending in "/relationships/worksheet" gives "worksheet"; one without a slash is
    // returned whole.
    const auto slash = type.rfind('/');
    return slash == std::string_view::npos ? type : type.substr(slash + 1);
}

Relationships Relationships::parse(ByteSource& source, std::string_view source_part) {
    struct Handler final : ExpatHandler {
        Relationships result;
        std::string_view source_part;
        void start(std::string_view, std::string_view local, const Attributes& attrs) override {
            if (local != "Relationship") return;
            const char* id = attrs.find({}, "Id");
            const char* type = attrs.find({}, "Type");
            const char* target = attrs.find({}, "Target");
            const char* mode = attrs.find({}, "TargetMode");
            // An element that lacks one of the three attributes is skipped without an error; a
            // missing TargetMode counts as internal.
            if (!id || !type || !target || (mode && std::string_view(mode) == "External")) return;
            result.list_.push_back({id, type, resolveTarget(source_part, target)});
        }
    } handler;
    handler.source_part = source_part;
    parseWithExpat(source, handler);
    return std::move(handler.result);
}

const Relationship* Relationships::byId(std::string_view id) const {
    // The pointer leads into list_, so it is valid while this object lives unchanged.
    for (const auto& r : list_)
        if (r.id == id) return &r;
    return nullptr;
}

const Relationship* Relationships::firstOfKind(std::string_view kind) const {
    for (const auto& r : list_)
        if (kindOf(r.type) == kind) return &r;
    return nullptr;
}

}  // namespace tabulon::xlsx
