#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_source.h"

namespace tabulon::xlsx {

struct Relationship {
    std::string id;
    std::string type;    // full type URI
    std::string target;  // part name, already resolved against the source part
};

class Relationships {
  public:
    // Parses a relationships part that belongs to source_part. External targets are left out.
    static Relationships parse(ByteSource& source, std::string_view source_part);

    const Relationship* byId(std::string_view id) const;
    // The first relationship whose type ends in "/" + kind ("worksheet", "sharedStrings"), so
    // that both the Transitional and the Strict type URIs match.
    const Relationship* firstOfKind(std::string_view kind) const;

    static std::string_view kindOf(std::string_view type);

  private:
    std::vector<Relationship> list_;
};

}  // namespace tabulon::xlsx
