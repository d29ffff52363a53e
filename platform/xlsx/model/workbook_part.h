#pragma once

#include <string>
#include <vector>

#include "base/byte_source.h"

namespace tabulon::xlsx {

// What the workbook part (xl/workbook.xml) says: its sheets in order and its date system.
struct WorkbookPart {
    struct SheetEntry {
        std::string name;
        std::string relationship_id;
        bool hidden = false;       // state "hidden" or "veryHidden"
        bool very_hidden = false;  // state "veryHidden"
    };
    std::vector<SheetEntry> sheets;
    bool date1904 = false;

    static WorkbookPart parse(ByteSource& source);
};

}  // namespace tabulon::xlsx
