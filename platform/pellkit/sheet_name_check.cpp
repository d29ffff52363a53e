/*
 * Tests a UTF-8 name bytewise: ASCII matches never hit multibyte characters.
 */
#include "pellkit.h"

namespace tabulon::pellkit {

bool include_excel_illegal_character(const std::string& name) {
    return name.find_first_of(":\\/?*[]") != std::string::npos;
}

}  // namespace tabulon::pellkit
