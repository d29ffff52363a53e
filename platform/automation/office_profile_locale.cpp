/*
 * Edits the profile's settings file as plain text: reads it whole, inserts the locale items before
 * the closing tag and writes it back. It has to run before an office starts on the profile.
 */
#include "office_profile_locale.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace tabulon::automation {

namespace fs = std::filesystem;

namespace {

// The office's own locale and the locale it takes for the system, both zh-CN.
constexpr const char* kLocaleItems =
    "<item oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooSetupSystemLocale\" "
    "oor:op=\"fuse\"><value>zh-CN</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooLocale\" "
    "oor:op=\"fuse\"><value>zh-CN</value></prop></item>\n";

constexpr const char* kEmptySettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "</oor:items>\n";

constexpr std::string_view kEnd = "</oor:items>";

}  // namespace

void setChineseOfficeLocale(const fs::path& profile) {
    const fs::path settings = profile / "user" / "registrymodifications.xcu";
    fs::create_directories(settings.parent_path());
    std::string text;
    if (std::ifstream in(settings, std::ios::binary); in)
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The match is on the exact text of both items, so a second call changes nothing, while the
    // same settings written in another form do not count and the items are added again.
    if (text.find(kLocaleItems) != std::string::npos) return;
    // A missing, empty or cut-off file has no closing tag and is replaced by the empty document,
    // which guarantees that the rfind below succeeds.
    if (text.rfind(kEnd) == std::string::npos) text = kEmptySettings;
    // Later items win: these come after whatever the office recorded before.
    text.insert(text.rfind(kEnd), kLocaleItems);
    std::ofstream out(settings, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows
    // in the stream's state.
    out.close();
    if (!out)
        throw fs::filesystem_error("cannot write the office's settings", settings,
                                   std::make_error_code(std::errc::io_error));
}

}  // namespace tabulon::automation
