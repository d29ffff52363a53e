/*
 * Packs a headline and a detail into one string and takes them apart again, and quotes wrong
 * values at a bounded length.
 */
#include "usage_error.h"

#include "unicode_text.h"
#include "visible_text.h"

namespace tabulon::cli {

namespace {

constexpr char kSeparator = '\x1f';  // never in a message, and no byte of a UTF-8 character
constexpr std::size_t kLongestQuoted = 40;

}  // namespace

std::string problemText(const std::string& headline, const std::string& detail) {
    return headline + kSeparator + detail;
}

bool splitProblem(const std::string& message, Problem& problem) {
    const std::size_t separator = message.find(kSeparator);
    if (separator == std::string::npos) return false;
    // "--jobs: HEADLINE<sep>DETAIL": the option's name goes with the detail.
    const std::size_t nameEnd = message.rfind(": ", separator);
    // rfind looks back from the separator, so a ": " in the detail does no harm, while one inside
    // a headline would be taken for the end of the name.
    const std::string name = nameEnd == std::string::npos ? "" : message.substr(0, nameEnd);
    const std::size_t headlineStart = nameEnd == std::string::npos ? 0 : nameEnd + 2;
    problem.headline = message.substr(headlineStart, separator - headlineStart);
    const std::string detail = message.substr(separator + 1);
    problem.detail = name.empty() ? detail : name + ": " + detail;
    return true;
}

std::string quotedValue(const std::string& value) {
    // Cut by characters, so that no UTF-8 sequence is split, but the length told is in bytes: 41
    // times é gives 40 of them and "(82 bytes)".
    const std::u32string characters = decodeUtf8(value);
    if (characters.size() <= kLongestQuoted) return "'" + visibleText(value) + "'";
    return "'" + visibleText(encodeUtf8(characters.substr(0, kLongestQuoted))) + "...' (" +
           std::to_string(value.size()) + " bytes)";
}

}  // namespace tabulon::cli
